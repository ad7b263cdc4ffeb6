#!/usr/bin/env python3
"""Pairs up the BRUNOK_NET_TRACE=moments lines of the machines of one match (their standard error
files, machine 0 first) and prints two tables:

  typed -> shown   for every key typed at one machine, the time until another machine put it into
                   its key buffer (the watcher shows it from that moment), grouped by how soon
                   after the author's previous key it came;
  flights          for every shot, the reads from the one after the fire key to the last before
                   the shot ended: the longest gap between two reads on each watcher and on the
                   author, and the worst excess of a watcher's gap over the author's gap for the
                   same two reads (a stall the network caused); and, per machine, the time from
                   the shot's end to its next read (the game's own work after a shot, the wait
                   for the checksums' verdict and, at a change of author, for the next author's
                   first mark).

Lines: "net-at MICROSECONDS WHAT N CODE" with WHAT one of read (N the read, CODE the author
machine), typed / injected (N the read, CODE the key, +256 for an extended one), shot (N the shot).
"""
import statistics
import sys


def load(path):
    reads, typed, injected, shots = {}, [], [], []
    last_read = -1
    with open(path, errors="replace") as f:
        for line in f:
            if not line.startswith("net-at "):
                continue
            parts = line.split()
            if len(parts) != 5:
                continue
            us, what, n, code = int(parts[1]), parts[2], int(parts[3]), int(parts[4])
            if what == "read":
                reads[n] = (us, code)
                last_read = n
            elif what == "typed":
                typed.append((us, n, code))
            elif what == "injected":
                injected.append((us, n, code))
            elif what == "shot":
                shots.append((n, us, last_read))
    return {"reads": reads, "typed": typed, "injected": injected, "shots": shots}


def ms(us):
    return us / 1000.0


def kind(gap_ms):
    if gap_ms is None or gap_ms >= 100:
        return "a person's pace (>= 100 ms apart)"
    if gap_ms >= 40:
        return "fast typing (40-100 ms apart)"
    return "a held key (< 40 ms apart)"


def latency_table(machines):
    rows = {}
    for a, author in enumerate(machines):
        prev = None
        for us, read, code in author["typed"]:
            gap = None if prev is None else ms(us - prev)
            prev = us
            for w, watcher in enumerate(machines):
                if w == a:
                    continue
                match = [i for i in watcher["injected"] if i[1] == read and i[2] == code]
                if not match:
                    continue
                # several equal keys at one read come in order: take the first not used yet
                used = watcher.setdefault("used", set())
                pick = next((i for i in match if i not in used), None)
                if pick is None:
                    continue
                used.add(pick)
                rows.setdefault((a, w, kind(gap)), []).append(ms(pick[0] - us))
    print("typed -> shown (ms)                                    keys  median    p90  worst")
    for (a, w, k), v in sorted(rows.items()):
        v.sort()
        p90 = v[min(len(v) - 1, int(0.9 * len(v)))]
        print(f"  machine {a} -> {w}, {k:36s} {len(v):4d} {statistics.median(v):7.1f} {p90:6.1f} {v[-1]:6.1f}")
    allv = sorted(x for v in rows.values() for x in v)
    if allv:
        print(f"  all keys                                              {len(allv):4d} "
              f"{statistics.median(allv):7.1f} {allv[min(len(allv) - 1, int(0.9 * len(allv)))]:6.1f} {allv[-1]:6.1f}")


def flight_table(machines):
    print("flights (ms)   shot author reads  watcher-gap author-gap  stall(excess)  end->next read, machine 0 / 1 ...")
    for shot, _, _ in machines[0]["shots"]:
        ends = {}
        for m, mach in enumerate(machines):
            for n, us, last in mach["shots"]:
                if n == shot:
                    ends[m] = (us, last)
        if len(ends) != len(machines):
            continue
        last = ends[0][1]
        author = machines[0]["reads"].get(last, (0, 0))[1]
        fires = [t for t in machines[author]["typed"] if t[1] <= last and t[2] == 32]
        if not fires:
            continue
        fire = fires[-1][1]
        span = range(fire + 1, last + 1)
        areads = machines[author]["reads"]
        worst_author = max((ms(areads[r][0] - areads[r - 1][0]) for r in span
                            if r in areads and r - 1 in areads), default=0.0)
        for w, watcher in enumerate(machines):
            if w == author:
                continue
            wreads = watcher["reads"]
            gaps = [(ms(wreads[r][0] - wreads[r - 1][0]), ms(areads[r][0] - areads[r - 1][0]))
                    for r in span if all(x in d for x in (r, r - 1) for d in (wreads, areads))]
            if not gaps:
                continue
            worst = max(g for g, _ in gaps)
            excess = max(g - a for g, a in gaps)
            waits = []
            for m, mach in enumerate(machines):
                us, lr = ends[m]
                nxt = mach["reads"].get(lr + 1)
                waits.append(f"{ms(nxt[0] - us):.0f}" if nxt else "-")
            print(f"  {author} -> {w}     {shot:4d} {author:6d} {len(span):5d} {worst:12.1f} "
                  f"{worst_author:10.1f} {excess:14.1f}  {' / '.join(waits)}")


def main():
    machines = [load(p) for p in sys.argv[1:]]
    latency_table(machines)
    flight_table(machines)


if __name__ == "__main__":
    main()
