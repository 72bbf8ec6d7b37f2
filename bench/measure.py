"""Runs one command and reports what it cost, as one line of key=value pairs:

    label=.. rows=.. elapsed=.. cpu=.. peak_kib=.. exit=.. server_cpu=..

elapsed: wall-clock seconds; cpu: user+system CPU seconds of the command and of every child
process it waited for; peak_kib: the largest resident set of the command or of any such child
(KiB); server_cpu: user+system CPU seconds the server processes spent meanwhile (from
/proc/<pid>/stat; they are not part of cpu).

    python3 measure.py <label> <rows> [--server-pid PID]... -- <command> [arguments...]

The command's standard output is discarded; its standard error passes through.
"""
import os
import subprocess
import sys
import time

TICKS = os.sysconf("SC_CLK_TCK")


def process_cpu(pid):
    """User+system CPU seconds of a running process, or 0 when it is gone."""
    try:
        with open("/proc/%d/stat" % pid, encoding="ascii") as stat:
            # The command name in parentheses may hold blanks; fields count from after it.
            fields = stat.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / TICKS


def main():
    arguments = sys.argv[1:]
    separator = arguments.index("--")
    label, rows, options, command = (arguments[0], int(arguments[1]), arguments[2:separator],
                                     arguments[separator + 1:])
    servers = [int(options[i + 1]) for i in range(len(options)) if options[i] == "--server-pid"]
    servers_before = sum(process_cpu(pid) for pid in servers)
    start = time.monotonic()
    try:
        process = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    except OSError as error:
        print("measure: %s: %s" % (command[0], error), file=sys.stderr)
        print("label=%s rows=%d elapsed=0 cpu=0 peak_kib=0 exit=127 server_cpu=0" % (label, rows))
        return
    # wait4 reports the child's own usage together with that of the children it waited for.
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - start
    server_cpu = sum(process_cpu(pid) for pid in servers) - servers_before
    print("label=%s rows=%d elapsed=%.3f cpu=%.3f peak_kib=%d exit=%d server_cpu=%.3f"
          % (label, rows, elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss,
             os.waitstatus_to_exitcode(status), server_cpu), flush=True)


if __name__ == "__main__":
    main()
