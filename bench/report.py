"""Turns the measurement lines of bench/run (see measure.py) into its table, the ratios of
tarvelox to the other three and the issue's targets. A run measured in several rounds counts
with its fastest successful round (the others were slowed by something else on the machine);
the table shows the range of the rounds' rates.

    python3 report.py <measurements file>

The last line is always "ratio tarvelox/python rows-per-second: R" (R with two decimals, or
"n/a" when one of the two was not measured or failed).
"""
import sys

NAMES = {"tarvelox": "1  tarvelox, table-to-collection session",
         "sink": "1s tarvelox, the same into a sink",
         "decimals": "1d tarvelox, DECIMAL(30,10) into a sink",
         "python": "2  python: MySQLdb + pymongo insert_many",
         "read": "3a read limit: mariadb --quick > /dev/null",
         "write": "3b write limit: insert_many of ready BSON"}
ORDER = ("tarvelox", "sink", "decimals", "python", "read", "write")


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
    print("%-42s %9s %10s %9s %12s %8s %5s%s"
          % ("", "rows/s", "CPU s/Mrow", "peak MB", "server s/Mrow", "wall s", "exit",
             "   rows/s of the rounds" if rounds > 1 else ""))
    for label in ORDER:
        if label not in results:
            print("%-42s not measured" % NAMES[label])
            continue
        figures = results[label]
        spread = ""
        if rounds > 1:
            spread = "   " + " ".join("%.0f" % rate for rate in rates[label])
        print("%-42s %9.0f %10.2f %9.1f %12.2f %8.1f %5d%s"
              % (NAMES[label], figures.rate, figures.cpu, figures.peak_mb, figures.server_cpu,
                 figures.elapsed, figures.exit, spread))
    if rounds > 1:
        print("Each run counts with its fastest round.")
    print("CPU: user+system of the measured process and its children; the servers' CPU "
          "(MariaDB + FerretDB, 'server') is not part of it, nor is the sink's.")
    tarvelox = results.get("tarvelox")
    python = results.get("python")
    print()
    if tarvelox is None or not tarvelox.ok:
        print("tarvelox: no usable measurement, so no ratios")
    else:
        for label in ("python", "read", "write"):
            other = results.get(label)
            if other is not None and other.ok:
                print("ratio tarvelox/%-6s rows/s %6.2f    CPU per row %6.2f"
                      % (label, tarvelox.rate / other.rate,
                         tarvelox.cpu / other.cpu if other.cpu > 0 else 0.0))
        limits = [results[label] for label in ("read", "write")
                  if label in results and results[label].ok]
        print()
        if python is not None and python.ok:
            share = tarvelox.rate / python.rate
            print("target rows/s >= 2x python:          %.2fx   %s" % (share, verdict(share >= 2)))
        if limits:
            lower = min(limits, key=lambda figures: figures.rate)
            share = tarvelox.rate / lower.rate
            print("target rows/s >= 70 %% of lower limit: %.0f %%   %s"
                  % (100 * share, verdict(share >= 0.7)))
        if python is not None and python.ok and python.cpu > 0:
            share = tarvelox.cpu / python.cpu
            print("target CPU per row <= 1/5 of python:  %.2f   %s"
                  % (share, verdict(share <= 0.2)))
        print("target peak memory < 150 MB:          %.1f MB   %s"
              % (tarvelox.peak_mb, verdict(tarvelox.peak_mb < 150)))
    if tarvelox is not None and tarvelox.ok and python is not None and python.ok:
        print("ratio tarvelox/python rows-per-second: %.2f" % (tarvelox.rate / python.rate))
    else:
        print("ratio tarvelox/python rows-per-second: n/a")


if __name__ == "__main__":
    main()
