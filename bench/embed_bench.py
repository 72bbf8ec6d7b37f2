"""Embedded child tables against flat tables: the peak memory and CPU of tarvelox converting a
parent table with its child rows embedded as an array per parent, next to the flat conversions
of the same rows (the parents alone, the children alone), into the discarding MongoDB peer
(mongo_sink). Called by bench/embed, which builds the programs and starts the servers:

    python3 embed_bench.py WORK_DIR TARVELOX MONGO_SINK

Environment: the TARVELOX_MYSQL_* variables of scripts/test-servers env, BENCH_DATABASE,
PARENT_ROWS (default 1,000,000), ROUNDS (default 3), WRITERS (default "1 2"), BATCH_SIZE
(default 1000), REFERENCE (another build's tarvelox: before the rounds, the embedded run's
documents of both builds are compared byte for byte, in order, with 1 writer; a line
"same documents: embed, 1 writer: N documents byte-equal", or the first that differs and exit
code 1).

The tables (made when they do not hold their rows yet): bench_parents, PARENT_ROWS rows of an
id, a name, an amount and a date; bench_children, as many rows of an id, the parent's id, a
sku, a quantity and a price; the first half of the parents have two children each, the other
half none. Figures are medians of the rounds; each run must exit with 0 and the sink must have
counted a document per row of the table the run reads. The last lines:

    embed W writer(s): peak MB (flat parents MB, flat children MB), ratio R; cpu US us/parent
    embed: X rows/s, flat Y rows/s, ratio R

the last one with the fewest writers: rows a second of the embedded run (parents and children
counted as rows) against those of the two flat runs of the same rows together (wall-clock).
"""
import os
import statistics
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from client_bench import Sink, mariadb, measure, say  # noqa: E402
from same_documents import DigestSink  # noqa: E402

VERSION = "bench_embed v1"
EMBEDDINGS = ("Embeddings=children\nEmbed.children.Table=bench_children\n"
              "Embed.children.Join=id=parent_id\nEmbed.children.Columns=sku,qty,price\n")


def fill(rows):
    comment = "%s %d" % (VERSION, rows)
    held = mariadb("select table_comment from information_schema.tables where table_schema = "
                   "database() and table_name = 'bench_children'")
    if held == comment:
        return
    say("filling bench_parents and bench_children with %d rows each" % rows)
    mariadb("drop table if exists bench_children; drop table if exists bench_parents;"
            "create table bench_parents (id int not null primary key, name varchar(40) not "
            "null, amount decimal(10, 2) not null, created datetime not null) engine = InnoDB;"
            "create table bench_children (id int not null primary key, parent_id int not null,"
            " sku varchar(20) not null, qty int not null, price decimal(10, 2) not null, "
            "key (parent_id)) engine = InnoDB;"
            "insert into bench_parents select seq, concat('parent ', seq), seq %% 10000 / 100,"
            " '2024-01-01' + interval seq second from seq_1_to_%d;"
            "insert into bench_children select seq, (seq + 1) div 2, concat('SKU-', seq),"
            " seq %% 9, seq %% 5000 / 100 from seq_1_to_%d;"
            "alter table bench_children comment = '%s';" % (rows, rows, comment))


class EmbedBench:
    def __init__(self, work, tarvelox, sink_program):
        self.work = work
        self.tarvelox = tarvelox
        self.database = os.environ["BENCH_DATABASE"]
        self.rows = int(os.environ.get("PARENT_ROWS", "1000000"))
        self.rounds = int(os.environ.get("ROUNDS", "3"))
        self.writers = [int(text) for text in os.environ.get("WRITERS", "1 2").split()]
        self.batch_size = os.environ.get("BATCH_SIZE", "1000")
        self.sink_program = sink_program
        self.sink = Sink(sink_program, work)
        self.results = {}

    def session(self, name, table, embeddings="", port=None):
        environment = os.environ
        path = os.path.join(self.work, name + ".uld")
        with open(path, "w", encoding="utf-8") as out:
            out.write(
                "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
                "DestType=MongoCollection\nSourceStoreType=\nSourceSchema=%s\nShowViews=0\n"
                "SourceTable=%s\nCollection=%s\nLoadType=Replace\nLoadRowsType=All\n"
                "ErrorsToAllow=50\nLogFile=\nBatchSize=%s\n%s\n"
                "[SourceDB]\nServer=%s\nPort=%s\nUsername=%s\nPassword=%s\n"
                "PasswordEncrypted=0\nDatabase=%s\nUseUnicode=1\n\n"
                "[TargetDB]\nHost=127.0.0.1\nPort=%d\nDatabase=%s\n"
                % (self.database, table, name, self.batch_size, embeddings,
                   environment["TARVELOX_MYSQL_HOST"], environment["TARVELOX_MYSQL_PORT"],
                   environment["TARVELOX_MYSQL_USER"], environment["TARVELOX_MYSQL_PASSWORD"],
                   self.database, self.sink.port if port is None else port, self.database))
        return path

    def digests(self, label, program):
        """The digests of the embedded run's documents, in the order the build sent them."""
        path = os.path.join(self.work, "embedded-%s.digests" % label)
        sink = DigestSink(self.sink_program, self.work, path)
        try:
            session = self.session("embedded_" + label, "bench_parents", EMBEDDINGS, sink.port)
            log = os.path.join(self.work, "embedded-%s.log" % label)
            measure([program, "session=" + session, "logfile=" + log, "writers=1"])
            taken = sink.documents()
        finally:
            sink.stop()
        with open(path, encoding="ascii") as lines:
            found = lines.read().split()
        if taken != self.rows or len(found) != self.rows:
            raise RuntimeError("%s: the sink took %d documents and kept %d digests of %d parents"
                               % (label, taken, len(found), self.rows))
        return found

    def same_documents(self, reference):
        before = self.digests("reference", reference)
        after = self.digests("candidate", self.tarvelox)
        differing = [index for index, (one, other) in enumerate(zip(before, after))
                     if one != other]
        if differing:
            print("same documents: embed, 1 writer: %d of %d documents differ, the first the "
                  "%d. parent's" % (len(differing), len(before), differing[0] + 1))
            sys.exit(1)
        print("same documents: embed, 1 writer: %d documents byte-equal" % len(before))

    def one(self, kind, session, writers):
        log = os.path.join(self.work, "%s-%d.log" % (kind, writers))
        if os.path.exists(log):
            os.remove(log)
        before = self.sink.documents()
        try:
            result = measure([self.tarvelox, "session=" + session, "logfile=" + log,
                              "writers=%d" % writers])
        except RuntimeError:
            with open(log, encoding="utf-8", errors="replace") as text:
                tail = [line for line in text.read().splitlines() if "[debug]" not in line]
            raise RuntimeError("%s failed; its log ends:\n  %s" % (kind, "\n  ".join(tail[-5:])))
        written = self.sink.documents() - before
        if written != self.rows:
            raise RuntimeError("%s: the sink took %d documents of %d rows"
                               % (kind, written, self.rows))
        self.results.setdefault((kind, writers), []).append(result)
        say("  %-9s %d: %7.3f s, cpu %7.3f s (%6.2f us/row), peak %6.1f MB"
            % (kind, writers, result.elapsed, result.cpu, result.cpu / self.rows * 1e6,
               result.peak_kib / 1024))

    def median(self, kind, writers, figure):
        return statistics.median(figure(result) for result in self.results[(kind, writers)])

    def run(self):
        fill(self.rows)
        sessions = {
            "parents": self.session("flat_parents", "bench_parents"),
            "children": self.session("flat_children", "bench_children"),
            "embedded": self.session("embedded_parents", "bench_parents", EMBEDDINGS),
        }
        if os.environ.get("REFERENCE"):
            self.same_documents(os.environ["REFERENCE"])
        runs = [(kind, writers) for writers in self.writers for kind in sessions]
        for round_number in range(self.rounds):
            say("round %d of %d" % (round_number + 1, self.rounds))
            shift = round_number % len(runs)
            for kind, writers in runs[shift:] + runs[:shift]:
                self.one(kind, sessions[kind], writers)
        say(self.sink.stop())
        print()
        for writers in self.writers:
            peak = {kind: self.median(kind, writers, lambda result: result.peak_kib / 1024)
                    for kind in sessions}
            cpu = self.median("embedded", writers, lambda result: result.cpu / self.rows * 1e6)
            flat = max(peak["parents"], peak["children"])
            print("embed %d writer(s): peak %.1f MB (flat parents %.1f MB, flat children %.1f "
                  "MB), ratio %.2f; cpu %.2f us/parent"
                  % (writers, peak["embedded"], peak["parents"], peak["children"],
                     peak["embedded"] / flat, cpu))
        writers = min(self.writers)
        seconds = {kind: self.median(kind, writers, lambda result: result.elapsed)
                   for kind in sessions}
        rows = 2 * self.rows
        embedded = rows / seconds["embedded"]
        flat = rows / (seconds["parents"] + seconds["children"])
        print("embed: %.0f rows/s, flat %.0f rows/s, ratio %.2f"
              % (embedded, flat, embedded / flat))


def main():
    work, tarvelox, sink = sys.argv[1:4]
    bench = EmbedBench(work, tarvelox, sink)
    try:
        bench.run()
    finally:
        if bench.sink.process.poll() is None:
            bench.sink.process.kill()


if __name__ == "__main__":
    main()
