"""Turns the measurement lines of bench/against-python (see measure.py) into its table, the ratios of
tarvelox (2 writers, writers=2; 1 writer beside it) to the others and the issue's targets. A run measured in several rounds counts
with its fastest successful round (the others were slowed by something else on the machine);
the table shows the range of the rounds' rates.

    python3 report.py <measurements file>

The last line is always "ratio tarvelox/python rows-per-second: R" (R with two decimals, or
"n/a" when one of the two was not measured or failed).
"""
import sys

NAMES = {"tarvelox1": "1  tarvelox, table-to-collection, 1 writer",
         "tarvelox2": "1  tarvelox, the same with 2 writers",
         "sink": "1s tarvelox, the same into a sink",
         "decimals": "1d tarvelox, DECIMAL(30,10) into a sink",
         "python": "2  python: MySQLdb + pymongo insert_many",
         "read": "3a read limit: mariadb --quick > /dev/null",
         "write": "3b write limit: insert_many of ready BSON",
         "write2": "3b write limit over 2 connections"}
ORDER = ("tarvelox1", "tarvelox2", "sink", "decimals", "python", "read", "write", "write2")
# Targets: 2 writers against 1 and against the write limit over 2 connections, against the
# Python alternative, and tarvelox's own CPU per row.
WRITERS_GAIN = 1.2
SHARE_OF_TWO_CONNECTIONS = 0.9
TIMES_PYTHON = 2.0
CPU_MICROSECONDS_PER_ROW = 2.0


class Figures:
    def __init__(self, fields):
        self.rows = int(fields["rows"])
        self.elapsed = float(fields["elapsed"])
        self.exit = int(fields["exit"])
        self.rate = self.rows / self.elapsed if self.elapsed > 0 else 0.0
        self.cpu = float(fields["cpu"]) * 1e6 / self.rows
        self.server_cpu = float(fields["server_cpu"]) * 1e6 / self.rows
        self.peak_mb = int(fields["peak_kib"]) / 1024

    @property
    def ok(self):
        return self.exit == 0 and self.rate > 0


def read_measurements(path):
    """Each run's fastest successful round (or its last failed one), and all its rates."""
    rounds = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            if line.startswith("label="):
                fields = dict(part.split("=", 1) for part in line.split())
                rounds.setdefault(fields["label"], []).append(Figures(fields))
    results, rates = {}, {}
    for label, figures in rounds.items():
        succeeded = [round_ for round_ in figures if round_.ok]
        fastest = max(succeeded, key=lambda round_: round_.rate) if succeeded else None
        results[label] = fastest or figures[-1]
        rates[label] = [round_.rate for round_ in succeeded]
    return results, rates


def verdict(met):
    return "met" if met else "MISSED"


def main():
    results, rates = read_measurements(sys.argv[1])
    rounds = max(len(figures) for figures in rates.values()) if rates else 0
    print("%-44s %9s %10s %9s %12s %8s %5s%s"
          % ("", "rows/s", "CPU s/Mrow", "peak MB", "server s/Mrow", "wall s", "exit",
             "   rows/s of the rounds" if rounds > 1 else ""))
    for label in ORDER:
        if label not in results:
            print("%-44s not measured" % NAMES[label])
            continue
        figures = results[label]
        spread = ""
        if rounds > 1:
            spread = "   " + " ".join("%.0f" % rate for rate in rates[label])
        print("%-44s %9.0f %10.2f %9.1f %12.2f %8.1f %5d%s"
              % (NAMES[label], figures.rate, figures.cpu, figures.peak_mb, figures.server_cpu,
                 figures.elapsed, figures.exit, spread))
    if rounds > 1:
        print("Each run counts with its fastest round.")
    print("CPU: user+system of the measured process and its children; the servers' CPU "
          "(MariaDB + FerretDB, 'server') is not part of it, nor is the sink's.")
    tarvelox = results.get("tarvelox2")
    single = results.get("tarvelox1")
    python = results.get("python")
    print()
    if tarvelox is None or not tarvelox.ok:
        print("tarvelox (2 writers): no usable measurement, so no ratios")
    else:
        for label in ("tarvelox1", "python", "read", "write", "write2"):
            other = results.get(label)
            if other is not None and other.ok:
                print("ratio tarvelox/%-9s rows/s %6.2f    CPU per row %6.2f"
                      % (label, tarvelox.rate / other.rate,
                         tarvelox.cpu / other.cpu if other.cpu > 0 else 0.0))
        print()
        if single is not None and single.ok:
            share = tarvelox.rate / single.rate
            print("target rows/s 2 writers >= %.1fx 1 writer:            %.2fx   %s"
                  % (WRITERS_GAIN, share, verdict(share >= WRITERS_GAIN)))
        two = results.get("write2")
        if two is not None and two.ok:
            share = tarvelox.rate / two.rate
            print("target rows/s 2 writers >= %.0f %% of 2-connection limit: %.0f %%   %s"
                  % (100 * SHARE_OF_TWO_CONNECTIONS, 100 * share,
                     verdict(share >= SHARE_OF_TWO_CONNECTIONS)))
        if python is not None and python.ok:
            share = tarvelox.rate / python.rate
            print("target rows/s >= %.0fx python:                        %.2fx   %s"
                  % (TIMES_PYTHON, share, verdict(share >= TIMES_PYTHON)))
        if single is not None and single.ok:
            print("target CPU per row <= %.1f us (1 writer):             %.2f us   %s"
                  % (CPU_MICROSECONDS_PER_ROW, single.cpu,
                     verdict(single.cpu <= CPU_MICROSECONDS_PER_ROW)))
        print("target peak memory < 50 MB (2 writers):             %.1f MB   %s"
              % (tarvelox.peak_mb, verdict(tarvelox.peak_mb < 50)))
    if tarvelox is not None and tarvelox.ok and python is not None and python.ok:
        print("ratio tarvelox/python rows-per-second: %.2f" % (tarvelox.rate / python.rate))
    else:
        print("ratio tarvelox/python rows-per-second: n/a")


if __name__ == "__main__":
    main()
