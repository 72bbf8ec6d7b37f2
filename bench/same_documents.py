"""Whether two builds of tarvelox send the same documents, byte for byte: each copies every
table shape of the benchmark into a sink (mongo_sink with SINK_DIGESTS) with 1 and with 2
writers, and the SHA-256 digests of the documents are compared. Called by bench/same-documents,
which builds the programs, starts the servers and fills the tables:

    python3 same_documents.py WORK_DIR REFERENCE CANDIDATE MONGO_SINK

Environment: the TARVELOX_MYSQL_* variables of scripts/test-servers env, BENCH_DATABASE,
SHAPES (default every shape of bench/run), WRITERS (default "1 2"; "default" runs the candidate
without writers=, its automatic writers, against the reference with 1), BATCH_SIZE (default
1000).

With 1 writer the documents must come in the same order too; with several, each writer sends
its own share in its own order, so the two sets are compared. A line per shape and number of
writers:
    same documents: SHAPE, W writer(s): N documents byte-equal
or, for a difference, what differs; the exit code is 1 when anything differs.
"""
import os
import subprocess
import sys

import client_bench


class DigestSink(client_bench.Sink):
    """A sink that writes the digest of every document it takes to a file of its own."""

    def __init__(self, program, work, path):
        environment = dict(os.environ, SINK_DIGESTS=path)
        self.process = subprocess.Popen([program], stdout=subprocess.PIPE, text=True,
                                        env=environment)
        self.port = int(self.process.stdout.readline())
        self.client = client_bench.MongoClient("127.0.0.1", self.port,
                                               serverSelectionTimeoutMS=10000)


def digests(program, sink_program, bench, shape, table, writers, label):
    """The digests of the documents one build sends for a table, in the order they came."""
    name = "%s-%s-%s" % (label, shape, "default" if writers is None else writers)
    path = os.path.join(bench.work, name + ".digests")
    sink = DigestSink(sink_program, bench.work, path)
    try:
        session = bench.session(shape, table, False, sink.port)
        bench.tarvelox = program
        bench.run_tarvelox(name, session, writers)
        taken = sink.documents()
    finally:
        sink.stop()
    with open(path, encoding="ascii") as lines:
        found = lines.read().split()
    if taken != len(found):
        raise RuntimeError("%s: the sink took %d documents and kept %d digests"
                           % (shape, taken, len(found)))
    return found


def main():
    work, reference, candidate, sink_program = sys.argv[1:5]
    bench = client_bench.Bench.__new__(client_bench.Bench)
    bench.work = work
    bench.database = os.environ["BENCH_DATABASE"]
    bench.batch_size = os.environ.get("BATCH_SIZE", "1000")
    config = os.path.join(work, "config")
    os.makedirs(os.path.join(config, "Tarvelox"), exist_ok=True)
    bench.environment = dict(os.environ, XDG_CONFIG_HOME=config)
    wanted = os.environ.get("SHAPES", "").split()
    shapes = [shape for shape in client_bench.SHAPES if not wanted or shape[0] in wanted]
    writer_counts = [None if text == "default" else int(text)
                     for text in os.environ.get("WRITERS", "1 2").split()]
    differs = False
    for shape, table in shapes:
        rows = int(client_bench.mariadb("select count(*) from `%s`" % table))
        for writers in writer_counts:
            told = "default" if writers is None else "%d writer(s)" % writers
            before = digests(reference, sink_program, bench, shape, table,
                             1 if writers is None else writers, "reference")
            after = digests(candidate, sink_program, bench, shape, table, writers, "candidate")
            if len(before) != rows or len(after) != rows:
                print("same documents: %s, %s: %d and %d documents of %d rows"
                      % (shape, told, len(before), len(after), rows), flush=True)
                differs = True
                continue
            if writers == 1:
                unequal = sum(1 for left, right in zip(before, after) if left != right)
            else:
                unequal = sum(1 for left, right in zip(sorted(before), sorted(after))
                              if left != right)
            if unequal:
                differs = True
                print("same documents: %s, %s: %d of %d documents differ%s"
                      % (shape, told, unequal, rows,
                         " (or come in another order)" if writers == 1 else ""), flush=True)
            else:
                print("same documents: %s, %s: %d documents byte-equal"
                      % (shape, told, rows), flush=True)
    sys.exit(1 if differs else 0)


if __name__ == "__main__":
    main()
