"""The client's own cost: tarvelox copying each table of the benchmark into a MongoDB peer that
discards the documents (mongo_sink), against what the MariaDB C API alone takes to read the same
table (read_limit). Called by bench/run, which builds the programs, starts the servers and fills
the tables; it passes everything as arguments and environment:

    python3 client_bench.py WORK_DIR TARVELOX MONGO_SINK READ_LIMIT

Environment: the TARVELOX_MYSQL_* and TARVELOX_SSH_* variables of scripts/test-servers env,
BENCH_DATABASE, ROUNDS (default 5), WRITERS (default "1 2 4"), SHAPES (default every shape),
TUNNEL (default 1: the bench table with 1 writer through the test sshd as well), BATCH_SIZE
(default 1000), FERRETDB (default 0; 1 measures tarvelox against FerretDB's write limit over
the same number of connections, with FERRETDB_ROUNDS rounds, default 5, over the first
FERRETDB_ROWS rows of the bench table, default 50,000) and for it the
TARVELOX_MONGO_* variables.

Each round measures every variant once, in an order rotated from round to round, so that a
disturbance of the machine spreads over the variants instead of hitting one; every figure is the
median of the rounds. CPU is user+system time of the process as the kernel accounts it
(wait4), peak memory its largest resident set. Each run of tarvelox must exit with 0 and the
sink must have counted every row of the table as a document.

Besides the runs with WRITERS writers, every shape runs with the default (no writers= and no
Writers key: the automatic writers); its log says how many writers it used ("Rows written by N
writers"). Before the last lines, one per shape:
    default NAME: share P %, writers N
(the default's read-limit share, and the writers its rounds used: N, or LOW-HIGH).

The last lines, one per shape and one for the tunnel:
    shape NAME: cpu US us/row, read-limit share P %, rss MB MB, 2-writer cpu ratio R
    tunnel: +US us/row
"""
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

from pymongo import MongoClient

# Shape name, table.
SHAPES = [("rows", "bench_rows"), ("wide60", "bench_wide"), ("text10k", "bench_texts"),
          ("json1k", "bench_json"), ("blob16m", "bench_blobs")]


def say(text):
    print("run: " + text, flush=True)


def mariadb(statement):
    environment = os.environ
    return subprocess.run(
        ["mariadb", "--host=" + environment["TARVELOX_MYSQL_HOST"],
         "--port=" + environment["TARVELOX_MYSQL_PORT"],
         "--user=" + environment["TARVELOX_MYSQL_USER"],
         "--password=" + environment["TARVELOX_MYSQL_PASSWORD"], "--batch",
         "--skip-column-names", environment["BENCH_DATABASE"]],
        input=statement, check=True, capture_output=True, text=True).stdout.strip()


class Measurement:
    def __init__(self, elapsed, cpu, peak_kib):
        self.elapsed = elapsed
        self.cpu = cpu
        self.peak_kib = peak_kib
        # The writers a run of tarvelox used, as its log tells them (1 when it tells none:
        # one writer over the logon's connection logs no pool).
        self.writers = None


def measure(command, environment=None, output=None):
    """Runs a command to its end; its wall-clock time, the kernel's user+system CPU of it and its
    waited-for children, and its largest resident set. The command runs under /usr/bin/time,
    which reports the peak: a process keeps the peak of the one it was forked from across its
    exec, and a child forked from this Python process would start at Python's size."""
    peak_file = os.path.join(os.environ.get("TMPDIR", "/tmp"), "bench-peak-%d" % os.getpid())
    start = time.monotonic()
    process = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak_file] + command,
                               env=environment, stdout=output if output else subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - start
    code = os.waitstatus_to_exitcode(status)
    with open(peak_file, encoding="ascii") as text:
        # After a failure the file starts with "Command exited with non-zero status N".
        peak_kib = int(text.read().split()[-1])
    os.remove(peak_file)
    if code != 0:
        raise RuntimeError("%s exited with %d" % (command[0], code))
    return Measurement(elapsed, usage.ru_utime + usage.ru_stime, peak_kib)


class Sink:
    def __init__(self, program, work):
        self.process = subprocess.Popen([program], stdout=subprocess.PIPE, text=True)
        self.port = int(self.process.stdout.readline())
        self.client = MongoClient("127.0.0.1", self.port, serverSelectionTimeoutMS=10000)

    def documents(self):
        return int(self.client.admin.command("sinkStats")["documents"])

    def stop(self):
        self.client.close()
        self.process.terminate()
        final = self.process.stdout.read().strip()
        self.process.wait()
        return final


class Bench:
    def __init__(self, work, tarvelox, sink_program, read_limit):
        self.work = work
        self.tarvelox = tarvelox
        self.read_limit = read_limit
        self.database = os.environ["BENCH_DATABASE"]
        self.rounds = int(os.environ.get("ROUNDS", "5"))
        self.writers = [int(text) for text in os.environ.get("WRITERS", "1 2 4").split()]
        wanted = os.environ.get("SHAPES", "").split()
        self.shapes = [shape for shape in SHAPES if not wanted or shape[0] in wanted]
        self.tunnel = os.environ.get("TUNNEL", "1") == "1" and self.shapes[0][0] == "rows"
        self.batch_size = os.environ.get("BATCH_SIZE", "1000")
        self.results = {}
        self.rows = {}
        self.sink = Sink(sink_program, work)
        # The tunnel checks the sshd's host key against the known-hosts file in the program's
        # configuration folder: a folder of the benchmark's own holds the test sshd's key.
        config = os.path.join(work, "config")
        os.makedirs(os.path.join(config, "Tarvelox"), exist_ok=True)
        known_hosts = os.environ.get("TARVELOX_SSH_KNOWN_HOSTS")
        if known_hosts:
            shutil.copy(known_hosts, os.path.join(config, "Tarvelox", "known_hosts"))
        self.environment = dict(os.environ, XDG_CONFIG_HOME=config)

    def session(self, shape, table, tunnel, mongo_port, mongo_logon="", load_rows=0):
        """A table-to-collection session whose logons are its own sections; load_rows above 0
        copies only the first so many rows."""
        fields = mariadb("select group_concat(column_name order by ordinal_position "
                         "separator '|') from information_schema.columns where table_schema = "
                         "database() and table_name = '%s'" % table)
        environment = os.environ
        ssh = ""
        if tunnel:
            ssh = ("UseSSH=1\nSSHHost=%s\nSSHPort=%s\nSSHUserName=%s\nSSHPassword=%s\n"
                   "SSHPasswordEncrypted=0\n"
                   % (environment["TARVELOX_SSH_HOST"], environment["TARVELOX_SSH_PORT"],
                      environment["TARVELOX_SSH_USER"], environment["TARVELOX_SSH_PASSWORD"]))
        path = os.path.join(self.work, "%s%s%s.uld" % (shape, "-tunnel" if tunnel else "",
                                                       "-ferretdb" if mongo_logon else ""))
        with open(path, "w", encoding="utf-8") as out:
            out.write(
                "[Convert]\nConvertType=TableToMongoCollection\nSourceType=Table\n"
                "DestType=MongoCollection\nSourceStoreType=\nSourceSchema=%s\nShowViews=0\n"
                "SourceTable=%s\nCollection=%s\nLoadType=Replace\nDestFields=%s\n"
                "LoadRowsType=%s\nLoadRows=%d\nSkipRows=0\nErrorsToAllow=50\nLogFile=\n"
                "BatchSize=%s\n\n"
                "[SourceDB]\nServer=%s\nPort=%s\nUsername=%s\nPassword=%s\n"
                "PasswordEncrypted=0\nDatabase=%s\nUseUnicode=1\n%s\n"
                "[TargetDB]\nHost=127.0.0.1\nPort=%d\nDatabase=%s\n%s"
                % (self.database, table, table, fields, "Part" if load_rows else "All",
                   load_rows, self.batch_size,
                   environment["TARVELOX_MYSQL_HOST"], environment["TARVELOX_MYSQL_PORT"],
                   environment["TARVELOX_MYSQL_USER"], environment["TARVELOX_MYSQL_PASSWORD"],
                   self.database, ssh, mongo_port, self.database, mongo_logon))
        return path

    def run_tarvelox(self, label, session, writers):
        """writers: the command line's writers=N; None runs the default (automatic)."""
        log = os.path.join(self.work, label + ".log")
        if os.path.exists(log):
            os.remove(log)
        command = [self.tarvelox, "session=" + session, "logfile=" + log]
        if writers is not None:
            command.append("writers=%d" % writers)
        try:
            result = measure(command, self.environment)
        except RuntimeError:
            with open(log, encoding="utf-8", errors="replace") as text:
                tail = [line for line in text.read().splitlines() if "[debug]" not in line]
            raise RuntimeError("%s failed; its log ends:\n  %s" % (label, "\n  ".join(tail[-5:])))
        with open(log, encoding="utf-8", errors="replace") as text:
            used = re.findall(r"Rows written by (\d+) writer", text.read())
        result.writers = max(int(count) for count in used) if used else 1
        return result

    def variants(self):
        """Every run of a round: (shape, table, kind, writers)."""
        runs = []
        for shape, table in self.shapes:
            runs.append((shape, table, "read", 0))
            runs.extend((shape, table, "sink", writers) for writers in self.writers)
            runs.append((shape, table, "default", 0))
            if self.tunnel and shape == "rows":
                runs.append((shape, table, "tunnel", 1))
        return runs

    def one(self, shape, table, kind, writers, sessions):
        rows = self.rows[table]
        environment = os.environ
        if kind == "read":
            result = measure([self.read_limit, environment["TARVELOX_MYSQL_HOST"],
                              environment["TARVELOX_MYSQL_PORT"],
                              environment["TARVELOX_MYSQL_USER"],
                              environment["TARVELOX_MYSQL_PASSWORD"], self.database, table],
                             output=open(os.path.join(self.work, "read.out"), "w+"))
            with open(os.path.join(self.work, "read.out"), encoding="utf-8") as text:
                line = text.read().strip()
            # The reader's own clock starts at the query, after its logon.
            result.elapsed = float(line.split(", ")[2].split()[0])
            detail = line
        else:
            before = self.sink.documents()
            session = sessions[(shape, kind == "tunnel")]
            result = self.run_tarvelox("%s-%s%d" % (shape, kind, writers), session,
                                       None if kind == "default" else writers)
            written = self.sink.documents() - before
            if written != rows:
                raise RuntimeError("%s: the sink took %d documents of %d rows"
                                   % (shape, written, rows))
            detail = "%.0f rows/s, %d writer(s)" % (rows / result.elapsed, result.writers)
        self.results.setdefault((shape, kind, writers), []).append(result)
        say("  %-8s %-6s %d: %7.3f s, cpu %7.3f s (%8.2f us/row), peak %6.1f MB; %s"
            % (shape, kind, writers, result.elapsed, result.cpu, result.cpu / rows * 1e6,
               result.peak_kib / 1024, detail))

    def run(self):
        for _, table in self.shapes:
            self.rows[table] = int(mariadb("select count(*) from `%s`" % table))
        sessions = {}
        for shape, table in self.shapes:
            sessions[(shape, False)] = self.session(shape, table, False, self.sink.port)
            if self.tunnel and shape == "rows":
                sessions[(shape, True)] = self.session(shape, table, True, self.sink.port)
        runs = self.variants()
        for round_number in range(self.rounds):
            say("round %d of %d (load %s)" % (round_number + 1, self.rounds,
                                              " ".join(open("/proc/loadavg").read().split()[:3])))
            # Rotated by a step that is prime to the usual counts, so that neighbours change too.
            shift = (round_number * 7) % len(runs)
            for shape, table, kind, writers in runs[shift:] + runs[:shift]:
                self.one(shape, table, kind, writers, sessions)
        say(self.sink.stop())
        if os.environ.get("FERRETDB", "0") == "1" and self.shapes[0][0] == "rows":
            self.ferretdb()
        self.report()

    def ferretdb(self):
        """Tarvelox into FerretDB against FerretDB's write limit over as many connections."""
        environment = os.environ
        logon = ("Username=%s\nPassword=%s\nPasswordEncrypted=0\nAuthDatabase=%s\n"
                 % (environment["TARVELOX_MONGO_USER"], environment["TARVELOX_MONGO_PASSWORD"],
                    environment["TARVELOX_MONGO_AUTH_DATABASE"]))
        # FerretDB takes about 12,000 rows a second on two quiet cores: a part of the table.
        rows = min(self.rows["bench_rows"], int(os.environ.get("FERRETDB_ROWS", "50000")))
        session = self.session("rows", "bench_rows", False,
                               int(environment["TARVELOX_MONGO_PORT"]), logon, rows)
        bench_dir = os.path.dirname(os.path.abspath(__file__))
        limit_environment = dict(environment, TARVELOX_MYSQL_DATABASE=self.database,
                                 TARVELOX_MONGO_DATABASE=self.database)
        rounds = int(os.environ.get("FERRETDB_ROUNDS", "5"))
        for round_number in range(rounds):
            say("FerretDB round %d of %d" % (round_number + 1, rounds))
            for connections in (1, 2):
                order = ["tarvelox", "limit"]
                if round_number % 2:
                    order.reverse()
                for kind in order:
                    subprocess.run(["/usr/bin/python3", os.path.join(bench_dir, "documents.py"),
                                    "fresh"], env=limit_environment, check=True,
                                   capture_output=True)
                    if kind == "tarvelox":
                        result = self.run_tarvelox("ferretdb%d" % connections, session,
                                                   connections)
                    else:
                        result = measure(["/usr/bin/python3",
                                          os.path.join(bench_dir, "write_limit.py"),
                                          "bench_rows", "bench_write", str(rows),
                                          str(connections)], limit_environment)
                    self.results.setdefault(("ferretdb", kind, connections), []).append(result)
                    say("  ferretdb %-8s %d: %7.3f s, %8.0f rows/s"
                        % (kind, connections, result.elapsed, rows / result.elapsed))

    def median(self, shape, kind, writers, figure):
        values = [figure(result) for result in self.results.get((shape, kind, writers), [])]
        return statistics.median(values) if values else None

    def report(self):
        print()
        print("%-8s %8s %10s %12s %12s %12s %9s" % ("shape", "rows", "writers", "us/row cpu",
                                                   "rows/s", "read share", "peak MB"))
        lines = []
        defaults = []
        for shape, table in self.shapes:
            rows = self.rows[table]
            cpu = {}
            rate = {}
            for writers in self.writers:
                cpu[writers] = self.median(shape, "sink", writers,
                                           lambda result: result.cpu / rows * 1e6)
                rate[writers] = self.median(shape, "sink", writers,
                                            lambda result: rows / result.elapsed)
            read_rate = self.median(shape, "read", 0, lambda result: rows / result.elapsed)
            for writers in self.writers:
                print("%-8s %8d %10d %12.2f %12.0f %11.1f%% %9.1f"
                      % (shape, rows, writers, cpu[writers], rate[writers],
                         100 * rate[writers] / read_rate,
                         self.median(shape, "sink", writers,
                                     lambda result: result.peak_kib / 1024)))
            default_cpu = self.median(shape, "default", 0, lambda result: result.cpu / rows * 1e6)
            default_rate = self.median(shape, "default", 0, lambda result: rows / result.elapsed)
            used = sorted(result.writers for result in self.results.get((shape, "default", 0), []))
            used_text = ("n/a" if not used else str(used[0]) if used[0] == used[-1]
                         else "%d-%d" % (used[0], used[-1]))
            if default_rate is not None:
                print("%-8s %8d %10s %12.2f %12.0f %11.1f%% %9.1f"
                      % (shape, rows, "default " + used_text, default_cpu, default_rate,
                         100 * default_rate / read_rate,
                         self.median(shape, "default", 0,
                                     lambda result: result.peak_kib / 1024)))
            defaults.append("default %s: share %s %%, writers %s"
                            % (shape, figure(100 * default_rate / read_rate
                                             if default_rate else None, 1), used_text))
            print("%-8s %8d %10s %12s %12.0f" % (shape, rows, "C API", "", read_rate))
            rss = self.median(shape, "sink", 2, lambda result: result.peak_kib / 1024)
            ratio = cpu.get(2) / cpu[1] if cpu.get(2) is not None and cpu.get(1) else None
            lines.append("shape %s: cpu %s us/row, read-limit share %s %%, rss %s MB, "
                         "2-writer cpu ratio %s"
                         % (shape, figure(cpu.get(1), 2), figure(
                             100 * rate[1] / read_rate if rate.get(1) else None, 1),
                            figure(rss, 1), figure(ratio, 2)))
        ferretdb = []
        for connections in (1, 2):
            ours = self.median("ferretdb", "tarvelox", connections,
                               lambda result: result.elapsed)
            limit = self.median("ferretdb", "limit", connections, lambda result: result.elapsed)
            if ours and limit:
                ferretdb.append("%d connection(s): %.0f %% of the write limit"
                                % (connections, 100 * limit / ours))
        if ferretdb:
            print("FerretDB (context): " + "; ".join(ferretdb))
        tunnel = None
        if self.tunnel:
            rows = self.rows["bench_rows"]
            through = self.median("rows", "tunnel", 1, lambda result: result.cpu / rows * 1e6)
            direct = self.median("rows", "sink", 1, lambda result: result.cpu / rows * 1e6)
            if through is not None and direct is not None:
                tunnel = through - direct
        print()
        for line in defaults:
            print(line)
        print()
        for line in lines:
            print(line)
        print("tunnel: %s us/row" % ("%+.2f" % tunnel if tunnel is not None else "n/a"))


def figure(value, places):
    return "n/a" if value is None else "%.*f" % (places, value)


def main():
    work, tarvelox, sink, read_limit = sys.argv[1:5]
    bench = Bench(work, tarvelox, sink, read_limit)
    try:
        bench.run()
    finally:
        if bench.sink.process.poll() is None:
            bench.sink.process.kill()


if __name__ == "__main__":
    main()
