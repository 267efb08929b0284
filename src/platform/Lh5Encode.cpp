// -lh5- encoder: LZSS over an 8 KiB window, then per block three Huffman
// codes (the code-length code, the literal/length code, the offset code).
#include <algorithm>
#include <cstdint>
#include <queue>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Archive.h"

namespace platform {
namespace {

// Turns bytes into a bare bit stream in memory. Lh5Encode walks the input, asks Matcher for an
// earlier match, collects literals and matches as Tokens, and hands each full batch to WriteBlock,
// which counts the symbols, builds the codes and writes them ahead of the tokens. One BitWriter
// and one Matcher serve the whole input, so matches reach back across blocks, while the codes are
// made anew for each block. Find at a position has to come before its Insert, or the position
// would match itself at distance 0.
constexpr int kDicBit = 13;
constexpr int kDicSize = 1 << kDicBit;
constexpr int kMaxDist = kDicSize - 1;
constexpr int kMaxMatch = 256;
constexpr int kMinMatch = 3;
constexpr int kNC = 256 + kMaxMatch - kMinMatch + 1;  // 510 literal/length symbols
constexpr int kNT = 19;
constexpr int kTBit = 5;
constexpr int kCBit = 9;
constexpr int kNP = kDicBit + 1;
constexpr int kPBit = 4;
constexpr int kMaxCodeLen = 16;
constexpr size_t kBlockCodes = 16384;
constexpr int kHashBits = 15;
constexpr int kMaxChain = 96;
constexpr int kGoodEnough = 64;

// Packs bits most significant first. Fewer than 8 bits wait in acc_ between calls, so a Put of up
// to 24 bits fits; the widest here is 16.
class BitWriter {
 public:
  void Put(int bits, uint32_t value) {
    if (bits <= 0) return;
    acc_ = (acc_ << bits) | (value & ((1u << bits) - 1));
    n_ += bits;
    while (n_ >= 8) {
      out_.push_back(static_cast<char>((acc_ >> (n_ - 8)) & 0xFF));
      n_ -= 8;
    }
    acc_ &= (1u << n_) - 1;
  }
  std::string Finish() {
    if (n_ > 0) out_.push_back(static_cast<char>((acc_ << (8 - n_)) & 0xFF));
    n_ = 0;
    acc_ = 0;
    return std::move(out_);
  }

 private:
  std::string out_;
  uint32_t acc_ = 0;
  int n_ = 0;
};

struct Token {
  uint16_t code;  // < 256 literal, else 256 + length - 3
  uint16_t dist;  // distance - 1 for a match
};

int BitLength(unsigned v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

// Huffman code lengths limited to kMaxCodeLen; needs at least two used symbols.
std::vector<uint8_t> CodeLengths(const std::vector<uint32_t>& freq) {
  const int n = static_cast<int>(freq.size());
  std::vector<uint8_t> len(n, 0);
  struct Node {
    uint64_t w;
    int id;
    bool operator>(const Node& o) const { return w != o.w ? w > o.w : id > o.id; }
  };
  std::priority_queue<Node, std::vector<Node>, std::greater<Node>> q;
  // Leaves keep their symbol number and joined nodes are numbered from n on, at most n - 1 of
  // them, so 2 * n slots are enough. The root keeps -1, which ends the climb that measures a
  // leaf's depth below.
  std::vector<int> parent(2 * n, -1);
  for (int i = 0; i < n; ++i)
    if (freq[i]) q.push({freq[i], i});
  int next = n;
  while (q.size() > 1) {
    Node a = q.top();
    q.pop();
    Node b = q.top();
    q.pop();
    parent[a.id] = next;
    parent[b.id] = next;
    q.push({a.w + b.w, next});
    ++next;
  }
  std::vector<int> depthCount(64, 0);
  std::vector<int> used;
  for (int i = 0; i < n; ++i) {
    if (!freq[i]) continue;
    int d = 0;
    for (int p = parent[i]; p != -1; p = parent[p]) ++d;
    depthCount[std::min(d, kMaxCodeLen)]++;
    used.push_back(i);
  }
  // Bring the lengths back under the limit keeping the code complete.
  uint32_t total = 0;
  // Code space in units of one 16-bit code: a length l takes 2^(16 - l), and a complete code takes
  // exactly 65536. Depths cut to 16 above make the sum too large.
  for (int i = 1; i <= kMaxCodeLen; ++i) total += static_cast<uint32_t>(depthCount[i]) << (kMaxCodeLen - i);
  while (total > (1u << kMaxCodeLen)) {
    // Each round frees one 16-bit code, then splits the longest code shorter than 16 bits into two
    // that are one bit longer, the second for the symbol freed. The split takes no extra space, so
    // total falls by exactly 1 and the number of codes stays.
    depthCount[kMaxCodeLen]--;
    for (int i = kMaxCodeLen - 1; i > 0; --i) {
      if (depthCount[i]) {
        depthCount[i]--;
        depthCount[i + 1] += 2;
        break;
      }
    }
    --total;
  }
  // The lengths are now only counts, so they are dealt out again: the shortest to the most
  // frequent symbols, ties in symbol order.
  std::stable_sort(used.begin(), used.end(), [&](int a, int b) { return freq[a] > freq[b]; });
  size_t k = 0;
  for (int l = 1; l <= kMaxCodeLen; ++l)
    for (int c = 0; c < depthCount[l]; ++c) len[used[k++]] = static_cast<uint8_t>(l);
  return len;
}

std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& len) {
  int count[kMaxCodeLen + 2] = {0};
  for (uint8_t l : len) count[l]++;
  count[0] = 0;
  uint32_t start[kMaxCodeLen + 2] = {0};
  // Lengths 1, 2, 2 give start[2] = (0 + 1) << 1 = 2, so the codes are 0, 10 and 11.
  for (int l = 1; l <= kMaxCodeLen; ++l) start[l + 1] = (start[l] + count[l]) << 1;
  std::vector<uint16_t> code(len.size(), 0);
  for (size_t i = 0; i < len.size(); ++i)
    if (len[i]) code[i] = static_cast<uint16_t>(start[len[i]]++);
  return code;
}

struct Code {
  std::vector<uint8_t> len;
  std::vector<uint16_t> code;
  int single = -1;  // >= 0: only this symbol is used; it takes no bits
};

Code MakeCode(const std::vector<uint32_t>& freq) {
  Code c;
  int used = 0, last = 0;
  for (size_t i = 0; i < freq.size(); ++i)
    if (freq[i]) {
      ++used;
      last = static_cast<int>(i);
    }
  // CodeLengths needs two used symbols. With none used, as for the offsets of a block without
  // matches, last is still 0 and symbol 0 stands as the single one.
  if (used <= 1) {
    c.single = last;
    c.len.assign(freq.size(), 0);
    c.code.assign(freq.size(), 0);
    return c;
  }
  c.len = CodeLengths(freq);
  c.code = CanonicalCodes(c.len);
  return c;
}

void PutSymbol(BitWriter& w, const Code& c, int sym) {
  if (c.single >= 0) return;
  w.Put(c.len[sym], c.code[sym]);
}

// Lengths of the code-length or offset code: 3 bits each up to 6, longer ones
// in unary; after the third length of the code-length code, 2 bits skip zeros.
void WritePtLen(BitWriter& w, const std::vector<uint8_t>& len, int nbit, int special) {
  int n = static_cast<int>(len.size());
  while (n > 0 && len[n - 1] == 0) --n;
  w.Put(nbit, static_cast<uint32_t>(n));
  int i = 0;
  while (i < n) {
    int k = len[i++];
    // A longer k is written as k - 4 ones and a zero: 7 is 1110 and 8 is 11110. Three leading ones
    // therefore never mean a plain 3-bit length.
    if (k <= 6)
      w.Put(3, static_cast<uint32_t>(k));
    else
      w.Put(k - 3, (1u << (k - 3)) - 2);
    // The skip may pass n: with n = 3 it runs over three zeros to 6, writes 3 and ends the loop. A
    // special of -1 turns it off.
    if (i == special) {
      while (i < 6 && len[i] == 0) ++i;
      w.Put(2, static_cast<uint32_t>((i - 3) & 3));
    }
  }
}

// The literal/length code lengths as symbols of the code-length code:
// 0 one zero, 1 + 4 bits a run of 3..18 zeros, 2 + 9 bits a run of 20 or
// more, k + 2 a length k.
struct TItem {
  uint8_t sym;
  uint8_t bits;
  uint16_t extra;
};

std::vector<TItem> CLengthItems(const std::vector<uint8_t>& cLen) {
  std::vector<TItem> items;
  int n = kNC;
  while (n > 0 && cLen[n - 1] == 0) --n;
  int i = 0;
  while (i < n) {
    int k = cLen[i++];
    if (k == 0) {
      int count = 1;
      while (i < n && cLen[i] == 0) {
        ++i;
        ++count;
      }
      if (count <= 2) {
        for (int j = 0; j < count; ++j) items.push_back({0, 0, 0});
      } else if (count <= 18) {
        items.push_back({1, 4, static_cast<uint16_t>(count - 3)});
      } else if (count == 19) {
        // 19 lies between the ranges of the two run symbols, so one zero goes alone and a run of
        // 15 + 3 = 18 follows.
        items.push_back({0, 0, 0});
        items.push_back({1, 4, 15});
      } else {
        items.push_back({2, kCBit, static_cast<uint16_t>(count - 20)});
      }
    } else {
      items.push_back({static_cast<uint8_t>(k + 2), 0, 0});
    }
  }
  return items;
}

void WriteBlock(BitWriter& w, const std::vector<Token>& tokens) {
  std::vector<uint32_t> cFreq(kNC, 0), pFreq(kNP, 0);
  for (const Token& t : tokens) {
    cFreq[t.code]++;
    if (t.code >= 256) pFreq[BitLength(t.dist)]++;
  }
  Code c = MakeCode(cFreq);
  Code p = MakeCode(pFreq);
  w.Put(16, static_cast<uint32_t>(tokens.size()));
  if (c.single < 0) {
    std::vector<TItem> items = CLengthItems(c.len);
    std::vector<uint32_t> tFreq(kNT, 0);
    for (const TItem& it : items) tFreq[it.sym]++;
    Code t = MakeCode(tFreq);
    if (t.single < 0) {
      WritePtLen(w, t.len, kTBit, 3);
    } else {
      // A count of 0 and then the symbol stand for a code with one symbol. If only literals 0 and
      // 1 occur, both of length 1, the items are 3 and 3: t.single is 3, and PutSymbol writes
      // nothing for them below.
      w.Put(kTBit, 0);
      w.Put(kTBit, static_cast<uint32_t>(t.single));
    }
    int n = kNC;
    while (n > 0 && c.len[n - 1] == 0) --n;
    w.Put(kCBit, static_cast<uint32_t>(n));
    for (const TItem& it : items) {
      PutSymbol(w, t, it.sym);
      w.Put(it.bits, it.extra);
    }
  } else {
    w.Put(kTBit, 0);
    w.Put(kTBit, 0);
    w.Put(kCBit, 0);
    w.Put(kCBit, static_cast<uint32_t>(c.single));
  }
  if (p.single < 0) {
    WritePtLen(w, p.len, kPBit, -1);
  } else {
    w.Put(kPBit, 0);
    w.Put(kPBit, static_cast<uint32_t>(p.single));
  }
  for (const Token& t : tokens) {
    PutSymbol(w, c, t.code);
    if (t.code >= 256) {
      int bl = BitLength(t.dist);
      PutSymbol(w, p, bl);
      // bl already tells the top bit, so only the bits below it follow. Distance 6 is held as 5,
      // binary 101: bl is 3 and the extra bits are 01.
      if (bl > 1) w.Put(bl - 1, t.dist & ((1u << (bl - 1)) - 1));
    }
  }
}

// Hash chains over the input, which must outlive this object. head_ has the newest position of
// each hash and prev_ the one before it, in a ring where positions 8192 apart share a slot. A
// candidate at most kMaxDist back still has its own link there.
class Matcher {
 public:
  explicit Matcher(std::string_view d)
      : data_(reinterpret_cast<const uint8_t*>(d.data())), n_(static_cast<int>(d.size())),
        head_(1 << kHashBits, -1), prev_(kDicSize, -1) {}

  void Insert(int pos) {
    if (pos + kMinMatch > n_) return;
    unsigned h = Hash(pos);
    prev_[pos & (kDicSize - 1)] = head_[h];
    head_[h] = pos;
  }

  // Longest earlier match at pos within the window: length (0 if < 3), distance.
  int Find(int pos, int& dist) const {
    if (pos + kMinMatch > n_) return 0;
    const int maxLen = std::min(kMaxMatch, n_ - pos);
    int best = 0;
    int cand = head_[Hash(pos)];
    const int limit = pos - kMaxDist;
    int chain = kMaxChain;
    while (cand >= 0 && cand >= limit && chain-- > 0) {
      // A longer match must also agree at offset best, so that byte is tried first. The match may
      // run on into pos itself: in "aaaa" at position 1, distance 1 gives length 3.
      if (data_[cand + best] == data_[pos + best] && data_[cand] == data_[pos]) {
        int l = 0;
        while (l < maxLen && data_[cand + l] == data_[pos + l]) ++l;
        if (l > best) {
          best = l;
          dist = pos - cand;
          if (l >= maxLen) break;
        }
      }
      int next = prev_[cand & (kDicSize - 1)];
      if (next >= cand) break;
      cand = next;
    }
    return best >= kMinMatch ? best : 0;
  }

 private:
  unsigned Hash(int p) const {
    return ((data_[p] << 10) ^ (data_[p + 1] << 5) ^ data_[p + 2]) & ((1u << kHashBits) - 1);
  }
  const uint8_t* data_;
  int n_;
  std::vector<int> head_;
  std::vector<int> prev_;
};

}  // namespace

// Opens the encoder's own length assignment to callers outside; with a single used symbol the
// lengths all come back 0.
std::vector<uint8_t> Lh5CodeLengths(const std::vector<uint32_t>& freq) { return CodeLengths(freq); }

std::string Lh5Encode(std::string_view data) {
  BitWriter w;
  std::vector<Token> tokens;
  tokens.reserve(kBlockCodes);
  const int n = static_cast<int>(data.size());
  const auto* b = reinterpret_cast<const uint8_t*>(data.data());
  Matcher m(data);
  auto emit = [&](Token t) {
    tokens.push_back(t);
    if (tokens.size() == kBlockCodes) {
      WriteBlock(w, tokens);
      tokens.clear();
    }
  };
  int pos = 0;
  while (pos < n) {
    int dist = 0;
    int len = m.Find(pos, dist);
    if (len && len < kGoodEnough && pos + 1 < n) {
      // One step of lazy matching: a longer match at the next byte wins.
      int dist2 = 0;
      m.Insert(pos);
      int len2 = m.Find(pos + 1, dist2);
      if (len2 > len) {
        emit({b[pos], 0});
        ++pos;
        continue;  // pos was inserted already; the next round finds len2 again
      }
      emit({static_cast<uint16_t>(256 + len - kMinMatch), static_cast<uint16_t>(dist - 1)});
      // Starts at 1 because pos is in the chains already. A second Insert would link pos to
      // itself, and Find would stop there without reaching older candidates.
      for (int i = 1; i < len; ++i) m.Insert(pos + i);
      pos += len;
      continue;
    }
    if (len) {
      emit({static_cast<uint16_t>(256 + len - kMinMatch), static_cast<uint16_t>(dist - 1)});
      for (int i = 0; i < len; ++i) m.Insert(pos + i);
      pos += len;
    } else {
      emit({b[pos], 0});
      m.Insert(pos);
      ++pos;
    }
  }
  // Empty input, or input whose last token filled a block, adds no empty block here.
  if (!tokens.empty()) WriteBlock(w, tokens);
  return w.Finish();
}

}  // namespace platform
