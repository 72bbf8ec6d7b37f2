"""Turns the measurement lines of bench/run into its table and ratios.

    python3 report.py <rows> <measurements file>
"""
import sys


def main():
    rows = int(sys.argv[1])
    results = {}
    order = []
    with open(sys.argv[2], encoding="utf-8") as lines:
        for line in lines:
            fields = dict(part.split("=", 1) for part in line.split())
            results[fields["label"]] = fields
            order.append(fields["label"])
    names = {"tarvelox": "1 tarvelox (table to collection)",
             "python": "2 python MySQLdb + pymongo insert_many",
             "read": "3a read limit: mariadb --quick > /dev/null",
             "write": "3b write limit: pymongo insert_many, ready documents"}
    figures = {}
    print("%-54s %12s %16s %10s %5s" % ("", "rows/s", "CPU s/M rows", "peak MB", "exit"))
    for label in order:
        result = results[label]
        elapsed = float(result["elapsed"])
        rate = rows / elapsed if elapsed > 0 else 0.0
        cpu = float(result["cpu"]) * 1000000 / rows
        peak = int(result["peak_kib"]) / 1024
        figures[label] = (rate, cpu, peak)
        print("%-54s %12.0f %16.2f %10.1f %5s"
              % (names.get(label, label), rate, cpu, peak, result["exit"]))
    if "tarvelox" not in figures:
        return
    rate, cpu, _ = figures["tarvelox"]
    print()
    for label in ("python", "read", "write"):
        if label in figures and figures[label][0] > 0:
            print("ratio tarvelox/%s rows-per-second: %.2f" % (label, rate / figures[label][0]))
    if "python" in figures and cpu > 0:
        print("ratio python/tarvelox CPU per row: %.2f" % (figures["python"][1] / cpu))
    limits = [figures[label][0] for label in ("read", "write") if label in figures]
    if limits:
        print("tarvelox share of the lower limit: %.0f %%" % (100 * rate / min(limits)))
    if "python" in figures and figures["python"][0] > 0:
        print("ratio tarvelox/python rows-per-second: %.2f" % (rate / figures["python"][0]))


if __name__ == "__main__":
    main()
