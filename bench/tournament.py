#!/usr/bin/env python3
"""The computer levels in computers-only matches, played headless by the real program.

Two sets of seeded matches:
  ladder  every pairing of two levels, two seats, the seats swapped every other match, the losers first
          from round 2 on (the shipped order), 3 rounds, each pair of matches on one seed;
  mixed   2 to 8 seats of random levels, 10 rounds.
Both cycle through every scoring mode, wind on and off, 640x480 and 1280x1024. Each match's
state dump holds every computer turn (ComputerShots) and the weapons each seat bought; from them
the table gives, per level: the first shots of a round at a full-strength tank that killed it,
the shots at a target already fired at this round that damaged it (with wind), the shots that
hurt the shooter more than anyone else (all, and of tanks below 40 strength), passes, weapons
bought and fired; per pairing the higher level's wins seated first and second; the longest round
in turns and the matches that did not end.

Last, the worst thinking time of a turn: the top level's whole search at 1280x1024 with eight
tanks, from bench_first_shot when the benchmarks are built (build-bench/, see PERFORMANCE.md).

Usage: bench/tournament.py [--ladder N] [--mixed N] [--build DIR] [--jobs N] [--levels "2 3 4"]
                           [--bench-build DIR]
"""
import argparse
import json
import os
import random
import shutil
import subprocess
import sys
import tempfile
from collections import defaultdict
from concurrent.futures import ThreadPoolExecutor

LEVEL_NAMES = {1: "Novice", 2: "Gunner", 3: "Marksman", 4: "Sharpshooter"}


def name(level):
    return LEVEL_NAMES.get(level, "Level %d" % level)

TARGETS = {
    "first-kill": {1: 5, 2: 15, 3: 25, 4: 40},  # at most, per cent
}
SETTINGS = ("NoWind={wind}\r\nFastShot=true\r\nTracers=true\r\nTraceColAsTank=false\r\n"
            "SoundOn=false\r\nPlayers={players}\r\nRounds={rounds}\r\nLandComplex=20\r\n"
            "LandSmooth=8\r\nResolution={resolution}\r\nCommentDelay=0\r\nStartOrder={order}\r\n"
            "FStartOrder=false\r\nEconomy=2\r\nWinCondit={scoring}\r\nPBut=false\r\n"
            "Fading=false\r\n")


def plan(args):
    """Every match as a dict: its seats' levels and settings, seeded by its number."""
    matches = []
    levels = [int(x) for x in args.levels.split()]
    pairs = [(hi, lo) for hi in levels for lo in range(1, hi)]
    n = 0
    for hi, lo in pairs:
        for m in range(args.ladder):
            n += 1
            seats = [hi, lo] if m % 2 == 0 else [lo, hi]
            # The two matches of a pair are the same but for the seats: same seed, same settings.
            matches.append(dict(kind="ladder", number=n, seats=seats, rounds=3, order=1,
                                seed=(len(matches) // 2 + 1) * 7919,
                                scoring=1 + (m // 2) % 6, wind=(m // 12) % 2 == 0,
                                resolution=2 if (m // 24) % 2 == 0 else 6, pair=(hi, lo)))
    rng = random.Random(0xB70)
    for m in range(args.mixed):
        n += 1
        players = 2 + m % 7
        seats = [rng.randint(1, 4) for _ in range(players)]
        matches.append(dict(kind="mixed", number=n, seats=seats, rounds=10, order=1, seed=n * 7919,
                            scoring=1 + (m // 7) % 6, wind=(m // 42) % 2 == 0,
                            resolution=2 if (m // 84) % 2 == 0 else 6))
    return matches


def play(match, game, work, timeout):
    folder = os.path.join(work, "m%d" % match["number"])
    # The program itself is linked, not copied: a copy still open for writing in one thread is
    # "busy" for another that starts its own.
    shutil.copytree(game, folder, symlinks=False, ignore=lambda d, names: ["brunok"] if d == game else [])
    os.symlink(os.path.join(game, "brunok"), os.path.join(folder, "brunok"))
    with open(os.path.join(folder, "brunok.cfg"), "w", newline="") as f:
        f.write(SETTINGS.format(wind="false" if match["wind"] else "true",
                                players=len(match["seats"]), rounds=match["rounds"],
                                resolution=match["resolution"], order=match["order"],
                                scoring=match["scoring"]))
    keys = ["Enter", "Enter"]
    for level in match["seats"]:
        keys += ["Tab"] * level + ["Enter"]
    keys.append("state:end.json")
    with open(os.path.join(folder, "keys.txt"), "w") as f:
        f.write(" ".join(keys) + "\n")
    env = dict(os.environ, BRUNOK_VIDEO="headless", BRUNOK_SEED=str(match["seed"]),
               BRUNOK_KEYS="keys.txt")
    try:
        subprocess.run(["./brunok"], cwd=folder, env=env, timeout=timeout,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        pass
    result = None
    try:
        with open(os.path.join(folder, "end.json")) as f:
            d = json.load(f)
        players = d["PlayerTable"][:len(match["seats"])]
        result = dict(points=[p["MatchStats"]["RankPoints"] for p in players],
                      levels=[p["Level"] for p in players],
                      shots=d.get("ComputerShots", []),
                      bought=d.get("WeaponsBought", [])[:len(match["seats"])])
    except (OSError, ValueError, KeyError):
        pass
    shutil.rmtree(folder, ignore_errors=True)
    return match, result


def share(num, den):
    return "%5.1f%% of %d" % (100.0 * num / den, den) if den else "     -"


def report(results):
    per = defaultdict(lambda: defaultdict(int))
    unfinished = 0
    longest = 0
    wins = defaultdict(lambda: [0.0, 0, 0.0, 0])  # (hi, lo): won first, played first, won second...
    fired = defaultdict(set)
    detail = defaultdict(lambda: [0.0, 0])
    for match, r in results:
        if r is None:
            unfinished += 1
            continue
        # The level of each seat, by player number (the table's records are in start order).
        level_of = dict(enumerate(match["seats"], start=1))
        turns = defaultdict(int)
        for (rnd, seat, level, target, weapon, nth, own, tpower, tarmour, tloss, oloss, other,
             tkilled, okilled) in r["shots"]:
            turns[rnd] += 1
            c = per[level]
            if weapon == 0:
                c["passes"] += 1
                continue
            c["shots"] += 1
            fired[(match["number"], seat)].add(weapon)
            first = nth == 1
            if first and tpower >= 1000:
                c["first-full"] += 1
                c["first-kill"] += tkilled
            if not first and match["wind"]:
                c["again"] += 1
                c["again-hit"] += tloss > 0
                c["again%d" % min(nth, 5)] += 1
                c["again%d-hit" % min(nth, 5)] += tloss > 0
            selfish = oloss > 0 and oloss > other
            c["selfish"] += selfish
            if own < 40:
                c["weak"] += 1
                c["weak-selfish"] += selfish
        longest = max([longest] + list(turns.values()))
        # Weapons bought and fired, in the 10-round matches.
        if match["rounds"] == 10:
            for seat, mask in enumerate(r["bought"], start=1):
                level = level_of[seat]
                shot = fired[(match["number"], seat)]
                for w in range(1, 64):
                    if mask >> w & 1:
                        per[level]["bought"] += 1
                        per[level]["bought-fired"] += w in shot
                per[level]["seats10"] += 1
                per[level]["three-kinds"] += len(shot) >= 3
        if match["kind"] == "ladder":
            hi, lo = match["pair"]
            best = max(r["points"])
            top = [l for l, p in zip(r["levels"], r["points"]) if p == best]
            won = sum(1.0 for l in top if l == hi) / len(top)
            w = wins[(hi, lo)]
            d = detail[(hi, lo, match["seats"][0] == hi, match["scoring"])]
            d[0] += won
            d[1] += 1
            if match["seats"][0] == hi:
                w[0] += won
                w[1] += 1
            else:
                w[2] += won
                w[3] += 1
    print("%-13s %18s %18s %18s %18s %18s %8s %16s %14s" % (
        "level", "first-shot kills", "again: damaged", "hurt self most", "weak: self most",
        "weapons fired", "passes", "3+ kinds (10 rd)", "shots"))
    for level in sorted(per):
        c = per[level]
        print("%-13s %18s %18s %18s %18s %18s %8d %16s %14d" % (
            name(level), share(c["first-kill"], c["first-full"]),
            share(c["again-hit"], c["again"]), share(c["selfish"], c["shots"]),
            share(c["weak-selfish"], c["weak"]), share(c["bought-fired"], c["bought"]),
            c["passes"], share(c["three-kinds"], c["seats10"]), c["shots"]))
    if os.environ.get("TOURNAMENT_DETAIL"):
        for level in sorted(per):
            c = per[level]
            print("  %-11s again by shot:" % name(level),
                  " ".join("%d:%s" % (n, share(c["again%d-hit" % n], c["again%d" % n]))
                           for n in range(2, 6)))
    print()
    print("%-26s %10s %14s %14s %8s" % ("pairing", "matches", "won seated 1st", "won seated 2nd",
                                        "overall"))
    for (hi, lo), w in sorted(wins.items()):
        played = w[1] + w[3]
        print("%-26s %10d %13.0f%% %13.0f%% %7.0f%%" % (
            "%s v %s" % (name(hi), name(lo)), played, 100 * w[0] / max(w[1], 1),
            100 * w[2] / max(w[3], 1), 100 * (w[0] + w[2]) / max(played, 1)))
    if os.environ.get("TOURNAMENT_DETAIL"):
        for (hi, lo) in sorted(wins):
            print("  %-24s" % ("%s v %s" % (name(hi), name(lo))), " ".join(
                "m%d:%3.0f/%3.0f" % (k, 100 * detail[(hi, lo, True, k)][0] / max(detail[(hi, lo, True, k)][1], 1),
                                     100 * detail[(hi, lo, False, k)][0] / max(detail[(hi, lo, False, k)][1], 1))
                for k in range(1, 7)))
    print()
    print("matches: %d, not ended: %d, longest round: %d turns" % (
        len(results), unfinished, longest))
    print("targets: first-shot kills at most Novice 5 %, Gunner 15 %, Marksman 25 %, "
          "Sharpshooter 40 %; again-damaged at least 90 % (Sharpshooter), at most 30 % (Novice); "
          "hurt self most at most 0.5 % of all shots, 5 % of weak tanks' shots; seated first and "
          "second within 10 points; each level over the one below in 65 %")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--ladder", type=int, default=200, help="matches per pairing of levels")
    p.add_argument("--mixed", type=int, default=420, help="matches of 2 to 8 random seats")
    p.add_argument("--build", default="build")
    p.add_argument("--jobs", type=int, default=os.cpu_count() or 4)
    p.add_argument("--levels", default="2 3 4", help="the higher levels of the pairings")
    p.add_argument("--timeout", type=int, default=600)
    p.add_argument("--bench-build", default="build-bench")
    args = p.parse_args()
    game = os.path.abspath(os.path.join(args.build, "game"))
    if not os.path.exists(os.path.join(game, "brunok")):
        sys.exit("no game in %s: build it first" % game)
    matches = plan(args)
    work = tempfile.mkdtemp(prefix="tournament.")
    try:
        # One copy of the game for the whole run, so that a build meanwhile changes nothing.
        game = shutil.copytree(game, os.path.join(work, "game"))
        with ThreadPoolExecutor(args.jobs) as pool:
            results = list(pool.map(lambda m: play(m, game, work, args.timeout), matches))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    report(results)
    first_shot = os.path.join(args.bench_build, "bench", "bench_first_shot")
    if os.path.exists(first_shot):
        out = subprocess.run([first_shot, "200"], capture_output=True, text=True).stdout
        print()
        print(out[out.index("Top level's search"):].rstrip())
        print("target: at most 50 ms of CPU for the worst turn")
    else:
        print("\n(no %s: the thinking time per turn is not measured)" % first_shot)


if __name__ == "__main__":
    main()
