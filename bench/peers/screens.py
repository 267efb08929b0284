#!/usr/bin/env python3
"""The three whole-list screens the program is timed against, in NumPy,
written from their rules: pair eligibility (鞘適確), same-industry pairs
(同業種組合) and the effective-stock selection (有効銘柄).

    python3 screens.py FOLDER [--repeat N] [--check]

FOLDER is what `peers_export FOLDER` wrote: one .npy array per bar field
(stocks x 1,000 bars), the list's fields, the run's settings (meta.txt) and
what the program found at every stage (program_*.txt). --check compares the
two stage by stage and fails on the first difference. Each screen is timed
N times (median): its arrays read from their files, then its computation.

The state machines (swing counts) run bar after bar, every stock or pair of
the step at once; float32 where the program counts in single precision, and
sums taken in the program's order where their rounding shows.
"""
import math
import os
import statistics
import sys
import time

import numpy as np

F32 = np.float32


def read_meta(folder):
    meta = {}
    with open(os.path.join(folder, "meta.txt")) as f:
        for line in f:
            k, v = line.split()
            meta[k] = float.fromhex(v) if v.startswith(("0x", "-0x")) else (float(v) if "." in v else int(v))
    return meta


def load(folder, names):
    return {n: np.load(os.path.join(folder, n + ".npy")) for n in names}


# ---- pair eligibility -------------------------------------------------------------------

TEKIKAKU_ARRAYS = ["date", "high", "low", "close", "volume", "code", "tani", "torihiki", "jyotai", "flags73",
                   "kubun", "hakko"]
WINDOW = 260


def yama_tani_count(high, low, close, r):
    """Swings of the closes with a turn of r percent (rows: stocks, columns: the window)."""
    up = F32(200 + r) / F32(200 - r)
    down = F32(200 - r) / F32(200 + r)
    n = close.shape[0]
    hi = high[:, 0].astype(F32)
    lo = low[:, 0].astype(F32)
    trough_armed = np.ones(n, bool)
    peak_armed = np.ones(n, bool)
    count = np.zeros(n, np.int32)
    total = np.zeros(n, F32)
    for k in range(close.shape[1]):
        hi = np.maximum(hi, high[:, k].astype(F32))
        lk = low[:, k]
        lo = np.where(lk != 0, np.minimum(lo, lk.astype(F32)), lo)
        c = close[:, k].astype(F32)
        rise = (c > lo * up) & trough_armed
        with np.errstate(divide="ignore", invalid="ignore"):
            total = np.where(rise & (hi != 0), total + np.abs(hi - lo) / hi, total)
        trough_armed = trough_armed & ~rise
        peak_armed = peak_armed | rise
        count += rise
        hi = np.where(rise, c, hi)
        fall = (c < hi * down) & (c != 0) & peak_armed
        with np.errstate(divide="ignore", invalid="ignore"):
            total = np.where(fall & (lo != 0), total + np.abs(hi - lo) / lo, total)
        peak_armed = peak_armed & ~fall
        trough_armed = trough_armed | fall
        count += fall
        lo = np.where(fall, c, lo)
    with np.errstate(divide="ignore", invalid="ignore"):
        avg = np.where(count > 0, total / count.astype(F32), F32(0))
    return count, avg


def tekikaku(a, m):
    d, ref = m["search_date"], m["tekikaku_ref_row"] - 1
    n = a["code"].shape[0]
    st = {k: np.zeros(n, t) for k, t in [("pass", bool), ("close", np.int64), ("low_volume", np.int64),
                                          ("millions", np.int64), ("ratio", F32), ("swings", np.int32),
                                          ("swing_avg", F32)]}
    ok = ((a["code"] >= 1300) & (a["jyotai"] & (8 | 16) == 0) & (a["flags73"] & 128 == 0) & (a["kubun"] <= 9)
          & (a["torihiki"] & 2 != 0))
    # The search day must stand in the reference series' row (dates rise).
    live = ok & (a["date"][:, ref] == d)
    idx = np.flatnonzero(live)
    if ref - WINDOW + 1 < 0:
        raise SystemExit("the search day leaves no full window")
    cols = np.s_[ref - WINDOW + 1:ref + 1]
    date, high, low, close, volume = (a[k][:, cols].take(idx, axis=0) for k in ("date", "high", "low", "close",
                                                                              "volume"))
    tani, hakko = a["tani"][idx].astype(np.int64), a["hakko"][idx].astype(np.int64)

    last = close[:, -1].astype(np.int64)
    keep = last != 0
    st["close"][idx] = np.where(keep, last, 0)
    keep &= last * tani <= m["tekikaku_unit_limit"]
    millions = hakko * last // 1000
    st["millions"][idx] = np.where(keep, millions, 0)
    keep &= ~((millions > 0) & (millions // 100 < m["tekikaku_market_min_oku"]))

    high_close = np.maximum(-32000, close.max(axis=1))
    low_close = np.where(close != 0, close, np.int32(32000000)).min(axis=1)
    zero = ((volume == 0) & ((date != m["exempt_day"]) | (date == 0))).sum(axis=1)
    keep &= zero == 0
    low_vol = np.minimum(3.2e7, np.where(volume != 0, volume, F32(np.inf)).min(axis=1).astype(np.float64))
    vol = low_vol.astype(np.int64)
    vol = np.where((tani < 100) & (tani > 0), vol * 100 // np.maximum(tani, 1), vol)
    st["low_volume"][idx] = np.where(keep, vol, 0)
    keep &= vol > m["tekikaku_volume_min"]
    keep &= (low_close > 0) & (low_close != 32000000)
    ratio = high_close / np.maximum(low_close, 1)
    st["ratio"][idx] = np.where(keep, ratio.astype(F32), 0)
    keep &= ~((ratio < m["tekikaku_ratio_min"]) | (ratio > m["tekikaku_ratio_max"]))

    sel = np.flatnonzero(keep)
    swings, avg = yama_tani_count(high[sel], low[sel], close[sel], m["tekikaku_swing_rate"])
    st["swings"][idx[sel]] = np.minimum(swings, 255)
    st["swing_avg"][idx[sel]] = avg
    st["pass"][idx[sel]] = swings >= m["tekikaku_swing_min"]
    return st


def check_tekikaku(folder, st, codes):
    with open(os.path.join(folder, "program_tekikaku_stages.txt")) as f:
        for i, line in enumerate(f):
            c, ok, close, vol, mil, ratio, sw, avg = line.split()
            ours = (int(c), int(st["pass"][i]), int(st["close"][i]), int(st["low_volume"][i]),
                    int(st["millions"][i]), float(st["ratio"][i]), int(st["swings"][i]), float(st["swing_avg"][i]))
            theirs = (int(c), int(ok), int(close), int(vol), int(mil), float.fromhex(ratio), int(sw),
                      float.fromhex(avg))
            if ours != theirs:
                raise SystemExit(f"鞘適確: stock {c} differs: numpy {ours} program {theirs}")
    passed = [int(x) for x in open(os.path.join(folder, "program_tekikaku.txt")).read().split()]
    if passed != [int(c) for c in codes[st["pass"]]]:
        raise SystemExit("鞘適確: the passing stocks differ")
    return len(passed)


# ---- same-industry pairs ----------------------------------------------------------------

KUMIAWASE_ARRAYS = ["date", "close", "code", "tani", "sayaflag", "industry"]
BLOCK = 16384


def saya_yama_tani_count(va, vb, r):
    """Spread swings of pairs (rows) over the window (columns), a turn of r percent of the gross value."""
    up = F32(200 + r) / F32(200 - r) - F32(1)
    down = F32(1) - F32(200 - r) / F32(200 + r)
    spread = va - vb
    gross = va.astype(F32) + vb.astype(F32)
    peak = spread[:, 0].copy()
    trough = peak.copy()
    trough_limit = np.trunc(peak.astype(F32) - gross[:, 0] * down).astype(np.int32)
    peak_limit = np.trunc(trough.astype(F32) + gross[:, 0] * up).astype(np.int32)
    peak_watch = np.ones(len(peak), bool)
    trough_watch = np.ones(len(peak), bool)
    count = np.zeros(len(peak), np.int32)
    for k in range(spread.shape[1]):
        s, v = spread[:, k], gross[:, k]
        higher = peak_watch & (s > peak)
        turn = peak_watch & ~higher & (s < trough_limit)
        peak = np.where(higher, s, peak)
        trough_limit = np.where(higher, np.trunc(peak.astype(F32) - v * down).astype(np.int32), trough_limit)
        count += turn & (trough != 0)
        trough = np.where(turn, s, trough)
        peak_limit = np.where(turn, np.trunc(trough.astype(F32) + v * up).astype(np.int32), peak_limit)
        peak_watch &= ~turn
        trough_watch |= turn
        lower = trough_watch & (s < trough)
        turn = trough_watch & ~lower & (s > peak_limit)
        trough = np.where(lower, s, trough)
        peak_limit = np.where(lower, np.trunc(trough.astype(F32) + v * up).astype(np.int32), peak_limit)
        count += turn & (peak != 0)
        peak = np.where(turn, s, peak)
        trough_limit = np.where(turn, np.trunc(peak.astype(F32) - v * down).astype(np.int32), trough_limit)
        trough_watch &= ~turn
        peak_watch |= turn
    return count


def soukan(va, vb):
    """Correlation of the legs' values per pair, summed row after row in single precision."""
    n = va.shape[1]
    mx = va.sum(axis=1, dtype=np.int64).astype(np.int32).astype(F32) / F32(n)
    my = vb.sum(axis=1, dtype=np.int64).astype(np.int32).astype(F32) / F32(n)
    sxy = np.zeros(len(mx), F32)
    sxx = np.zeros(len(mx), F32)
    syy = np.zeros(len(mx), F32)
    for k in range(n):
        dx = va[:, k].astype(F32) - mx
        dy = vb[:, k].astype(F32) - my
        sxy += dx * dy
        sxx += dx * dx
        syy += dy * dy
    den = np.sqrt(sxx) * np.sqrt(syy)
    with np.errstate(divide="ignore", invalid="ignore"):
        return np.where(den == 0, F32(0), sxy / den)


def kumiawase(a, m, stages=None):
    ref = m["tekikaku_ref_row"] - 1
    limit, window = m["kumiawase_unit_limit"], m["kumiawase_window"]
    cols = np.arange(ref - window + 1, ref + 1)
    tani = a["tani"].astype(np.int64)
    close = a["close"][:, ref].astype(np.int64)
    amount = close * tani
    units = np.where((amount > 0) & (amount <= limit), np.maximum(1, limit // np.maximum(amount, 1)), 0)
    dates = a["date"][:, cols]
    usable = (close != 0) & (units > 0) & (dates != 0).all(axis=1) & (a["sayaflag"] & 1 != 0)
    value = (tani[:, None] * a["close"][:, cols] * units[:, None] // 1000).astype(np.int32)
    industry = a["industry"]

    # Candidates in list order: each usable stock of a known industry, then
    # the later usable stocks of the same industry (another code).
    firsts, seconds = [], []
    for g in np.unique(industry[usable & (industry != 0)]):
        members = np.flatnonzero(usable & (industry == g))
        r, c = np.triu_indices(len(members), 1)
        firsts.append(members[r])
        seconds.append(members[c])
    fa, fb = np.concatenate(firsts), np.concatenate(seconds)
    fa, fb = fa[fb != fa], fb[fb != fa]
    order = np.lexsort((fb, fa))
    fa, fb = fa[order], fb[order]
    code = a["code"]
    same = code[fa] == code[fb]
    fa, fb = fa[~same], fb[~same]

    pairs = []
    for s in range(0, len(fa), BLOCK):
        ia, ib = fa[s:s + BLOCK], fb[s:s + BLOCK]
        va, vb = value[ia], value[ib]
        both = (va > 0) & (vb > 0)
        counted = both.sum(axis=1)
        keep = counted > 0
        cnt = np.maximum(counted, 1)
        avg_a = np.where(both, va, 0).sum(axis=1, dtype=np.int64) // cnt
        avg_b = np.where(both, vb, 0).sum(axis=1, dtype=np.int64) // cnt
        keep &= (avg_a > 0) & (avg_b > 0)
        ab = avg_a / np.maximum(avg_b, 1)
        ba = avg_b / np.maximum(avg_a, 1)
        keep &= ~((ab > m["kumiawase_value_ratio_max"]) | (ba > m["kumiawase_value_ratio_max"]))
        spread = va.astype(np.int64) - vb
        gross = va[:, -1].astype(np.int64) + vb[:, -1]
        keep &= gross != 0
        rr = (spread.max(axis=1) - spread.min(axis=1)) / np.where(gross == 0, 1, gross)
        ranged = keep.copy()
        keep &= ~(rr < m["kumiawase_range_min_percent"] * 0.01)
        sel = np.flatnonzero(keep)
        swings = saya_yama_tani_count(va[sel], vb[sel], m["kumiawase_swing_rate"])
        counted_sel = sel
        sel = sel[swings >= m["kumiawase_swing_min"]]
        rows = m["kumiawase_soukan_rows"]
        c = soukan(va[sel][:, -rows:], vb[sel][:, -rows:])
        if stages is not None:
            n_block = len(ia)
            st_sw = np.zeros(n_block, np.int32)
            st_sw[counted_sel] = swings
            st_c = np.zeros(n_block, np.float32)
            st_c[sel] = c
            st_pass = np.zeros(n_block, bool)
            st_pass[sel] = True
            stages.append((ia, ib, st_pass, np.where(counted > 0, avg_a, 0), np.where(counted > 0, avg_b, 0),
                           np.where(ranged, rr, 0.0), st_sw, st_c))
        for k, j in enumerate(sel):
            pairs.append((int(ia[j]), int(ib[j]), float(c[k])))
            if len(pairs) == 2000:
                return pairs, units, len(fa)
    return pairs, units, len(fa)


def check_kumiawase(folder, pairs, units, candidates, a, m):
    if candidates != m["kumiawase_candidates"]:
        raise SystemExit(f"同業種組合: {candidates} candidates, the program {m['kumiawase_candidates']}")
    code = a["code"]
    stages = []
    kumiawase(a, m, stages)
    with open(os.path.join(folder, "program_kumiawase_stages.txt")) as f:
        for ia, ib, ok, avg_a, avg_b, rr, sw, c in stages:
            for k in range(len(ia)):
                ca, cb, p, xa, xb, r, s, so = f.readline().split()
                ours = (int(code[ia[k]]), int(code[ib[k]]), int(ok[k]), int(avg_a[k]), int(avg_b[k]), float(rr[k]),
                        int(sw[k]), float(c[k]))
                theirs = (int(ca), int(cb), int(p), int(xa), int(xb), float.fromhex(r), int(s), float.fromhex(so))
                if ours != theirs:
                    raise SystemExit(f"同業種組合: candidate {k} differs: numpy {ours} program {theirs}")
        if f.readline():
            raise SystemExit("同業種組合: the program tested more candidates")
    ours = []
    for i, j, c in pairs:
        pc = int(code[i]) * 10000 + int(code[j]) if code[j] > code[i] else 0
        ours.append((pc, int(units[i]), int(units[j]), c, int(a["industry"][i])))
    theirs = []
    for line in open(os.path.join(folder, "program_kumiawase.txt")):
        pc, ua, ub, c, g = line.split()
        theirs.append((int(pc), int(ua), int(ub), float.fromhex(c), int(g)))
    if ours != theirs:
        bad = next(k for k in range(min(len(ours), len(theirs))) if ours[k] != theirs[k]) \
            if any(x != y for x, y in zip(ours, theirs)) else min(len(ours), len(theirs))
        raise SystemExit(f"同業種組合: pair {bad} differs: numpy {ours[bad:bad + 1]} program {theirs[bad:bad + 1]}"
                         f" ({len(ours)} / {len(theirs)} pairs)")
    return len(ours)


# ---- effective stocks ---------------------------------------------------------------------

YUKOU_ARRAYS = ["date", "high", "low", "close", "volume", "split", "code", "jyotai"]


def trunc32(x):
    return np.clip(np.trunc(x), -2147483648, 2147483647).astype(np.int64)


def yukou_window(date_row, day):
    """End bar E (1-based) on or before the day, start bar S a year before it, on the first stock."""
    e = len(date_row)
    while e >= 1 and (date_row[e - 1] == 0 or date_row[e - 1] > day):
        e -= 1
    if e < 1:
        return 0, 0, 0
    since = float(date_row[e - 1]) - 365.25
    s = e
    while s >= 1 and (date_row[s - 1] == 0 or float(date_row[s - 1]) > since):
        s -= 1
    s = max(s, 1)
    return e, s, e - s + 1


def hendou_count(date, high, low, close, split, percent):
    """Swings of `percent` % of the mid price per stock over the columns (bars in order)."""
    up = (200 + percent) / (200 - percent)
    down = (200 - percent) / (200 + percent)
    n = date.shape[0]
    started = np.zeros(n, bool)
    hi = np.zeros(n, np.int64)
    lo = np.zeros(n, np.int64)
    rise_open = np.ones(n, bool)
    fall_open = np.ones(n, bool)
    count = np.zeros(n, np.int32)
    for k in range(date.shape[1]):
        d, h, l, c, w = date[:, k], high[:, k].astype(np.int64), low[:, k].astype(np.int64), close[:, k], split[:, k]
        first = ~started & (d != 0) & (h != 0) & (l != 0)
        hi = np.where(first, h, hi)
        lo = np.where(first, l, lo)
        go = started & (d != 0)
        started |= first
        if (w != 0).any():
            with np.errstate(divide="ignore"):
                factor = np.where(w > 0, 1.0 / (w * 0.001), 1.0 / np.abs(w.astype(np.int32)))
            rescale = go & (w != 0)
            hi = np.where(rescale, np.trunc(hi * factor).astype(np.int64), hi)
            lo = np.where(rescale, np.trunc(lo * factor).astype(np.int64), lo)
        hi = np.where(go & (h > hi), h, hi)
        lo = np.where(go & (l != 0) & (l < lo), l, lo)
        rise = go & (c > lo * up) & rise_open
        count += rise
        rise_open &= ~rise
        fall_open |= rise
        hi = np.where(rise, c, hi)
        fall = go & (c != 0) & (c < hi * down) & fall_open
        count += fall
        fall_open &= ~fall
        rise_open |= fall
        lo = np.where(fall, c, lo)
    return count


def display_ratio(high, low, m):
    mult = float(F32(m["ratio_log_multiplier"]))
    scale = float(F32(m["ratio_y_scale"])) if m["ratio_y_scale"] != 0 else float(F32(0.22))
    base = np.where(low > 0, low, 10)

    def log_at(p):
        with np.errstate(divide="ignore"):
            return np.where(p <= 0, 0, trunc32(np.log(np.maximum(p, 1).astype(np.float64)) * 100 * mult + 100))

    def y_at(p):
        return trunc32(m["ratio_price_area_bottom"] - (log_at(p) - log_at(base)).astype(np.float64) * scale)

    if m["ratio_denominator"] == 0:
        return np.zeros(len(high), np.int64)
    r = (y_at(low) - y_at(high)).astype(np.float64) / m["ratio_denominator"]
    with np.errstate(divide="ignore"):
        out = trunc32(math.sqrt(m["ratio_visible_bars"] + 1000.0) * (1 / np.where(r == 0, 1, r)))
    return np.where((r == 0) | ~np.isfinite(r), 0, out)


def yukou(a, m):
    day = m["yukou_date"]
    e, s, span = yukou_window(a["date"][0], day)
    required = int(math.trunc(m["yukou_data_months"] * (1.0 / 12) * span))
    code, jyotai = a["code"], a["jyotai"].copy()
    tested = (code >= 1011) & (jyotai & (8 | 16) == 0)
    idx = np.flatnonzero(tested)
    # No-trade and empty bars over S..E, scaled to the span.
    d = a["date"][idx][:, s - 1:e]
    empty = (d == 0).sum(axis=1)
    no_trade = ((d != 0) & (a["volume"][idx][:, s - 1:e] == 0)).sum(axis=1)
    dekizu = np.where(empty == 0, no_trade,
                      np.where(empty >= span, empty,
                               trunc32(no_trade.astype(np.float64) * span / np.maximum(span - empty, 1))))
    lo_col = max(1, e - 129) - 1
    high = np.maximum(0, a["high"][idx][:, lo_col:e].max(axis=1))
    lows = a["low"][idx][:, lo_col:e]
    low = np.where(lows != 0, lows, np.iinfo(np.int32).max).min(axis=1)
    low = np.where(low == np.iinfo(np.int32).max, 0, low)
    first = max(e - 261 + 1, 1) - 1
    sl = np.s_[first:e]
    hendou = hendou_count(a["date"][idx][:, sl], a["high"][idx][:, sl], a["low"][idx][:, sl],
                          a["close"][idx][:, sl], a["split"][idx][:, sl], m["yukou_hendo_percent"])
    ratio = display_ratio(high, low, m)

    n = len(code)
    out_dekizu = np.zeros(n, np.int64)
    out_hendo = np.zeros(n, np.int64)
    out_ratio = np.zeros(n, np.int64)
    jyotai &= ~(64 | 32)
    effective = n - int((code >= 1011).sum() - tested.sum())
    out_dekizu[idx] = dekizu
    # The tests in their order; a stock put on hold by one is not tested further.
    hold = dekizu > 0
    jyotai[idx[hold]] |= 32 | 64
    alive = ~hold
    short = alive & ((span - empty) < required)
    jyotai[idx[short]] |= 64
    alive &= ~short
    unrated = alive & (ratio == 0)
    out_ratio[idx[alive]] = ratio[alive]
    alive &= ~unrated
    wide = alive & (ratio > m["yukou_touhi_baisu"])
    jyotai[idx[wide]] |= 64
    alive &= ~wide
    out_hendo[idx[alive]] = hendou[alive] & 0xFF
    few = alive & (m["yukou_hendou_kaisu"] > hendou)
    jyotai[idx[few]] |= 64
    effective -= int(hold.sum() + short.sum() + wide.sum() + few.sum())
    return jyotai, out_dekizu, out_hendo, out_ratio, effective


def check_yukou(folder, result, a, m):
    jyotai, dekizu, hendo, ratio, effective = result
    for i, line in enumerate(open(os.path.join(folder, "program_yukou.txt"))):
        c, j, dz, h, r = (int(x) for x in line.split())
        ours = (int(a["code"][i]), int(jyotai[i]), int(dekizu[i]), int(hendo[i]), int(ratio[i]))
        if ours != (c, j, dz, h, r):
            raise SystemExit(f"有効銘柄: stock {c} differs: numpy {ours} program {(c, j, dz, h, r)}")
    if effective != m["yukou_effective"]:
        raise SystemExit(f"有効銘柄: {effective} effective, the program {m['yukou_effective']}")
    return effective


# ---- timing -------------------------------------------------------------------------------

def timed(repeat, folder, names, compute, meta):
    reads, computes, result = [], [], None
    for _ in range(repeat):
        t0 = time.perf_counter()
        arrays = load(folder, names)
        t1 = time.perf_counter()
        result = compute(arrays, meta)
        t2 = time.perf_counter()
        reads.append(t1 - t0)
        computes.append(t2 - t1)
    return arrays, result, statistics.median(computes) * 1000, statistics.median(
        [r + c for r, c in zip(reads, computes)]) * 1000


def main():
    args = sys.argv[1:]
    if not args:
        raise SystemExit(__doc__)
    folder = args[0]
    repeat = int(args[args.index("--repeat") + 1]) if "--repeat" in args else 5
    check = "--check" in args
    meta = read_meta(folder)
    print("screen\tnumpy_compute_ms\tnumpy_end_to_end_ms\tresult")
    a, st, comp, e2e = timed(repeat, folder, TEKIKAKU_ARRAYS, tekikaku, meta)
    res = check_tekikaku(folder, st, a["code"]) if check else int(st["pass"].sum())
    print(f"tekikaku\t{comp:.1f}\t{e2e:.1f}\t{res} eligible")
    a, (pairs, units, cands), comp, e2e = timed(repeat, folder, KUMIAWASE_ARRAYS, kumiawase, meta)
    res = check_kumiawase(folder, pairs, units, cands, a, meta) if check else len(pairs)
    print(f"kumiawase\t{comp:.1f}\t{e2e:.1f}\t{res} pairs of {cands} candidates")
    a, yk, comp, e2e = timed(repeat, folder, YUKOU_ARRAYS, yukou, meta)
    res = check_yukou(folder, yk, a, meta) if check else yk[4]
    print(f"yukou\t{comp:.1f}\t{e2e:.1f}\t{res} effective")
    if check:
        print("every stage equals the program's")


if __name__ == "__main__":
    main()
