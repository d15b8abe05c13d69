/*
 * Turns bytes into literals and copies in two ways. parse_lazy goes through the data once, looking
 * one byte ahead. OptimalParser::run works by stretches: find_copies gathers the copies, choose
 * finds the cheapest way from each position to the stretch's end, collect walks that way into
 * chosen_, and CostModel::learn sets the next costs from those tokens. Both parsers fill the
 * finder as they go, in rising order, and search a position before inserting it, so that it cannot
 * find itself.
 */
#include "tools/gif2png/parsers.h"

#include <algorithm>
#include <bit>

#include "tools/gif2png/huffman.h"

namespace tilegrab {

// The bit width of the size, held between 10 and kHashBits: 100 bytes need 7 bits and get 10.
int hash_bits_for(size_t size) {
  return std::clamp(static_cast<int>(std::bit_width(size)), 10, kHashBits);
}

namespace {

// The longest copy at `pos` that ends by `end`.
Match copy_within(MatchFinder& finder, size_t pos, size_t end) {
  if (pos >= end) return Match{};
  Match m = finder.find(pos);
  // A copy cut at `end` may no longer pay: with two bytes left, one of ten shrinks below kMinMatch
  // and is dropped. One cut to three stays only if its distance is within kFarForThree.
  if (m.length > end - pos) {
    m.length = static_cast<uint32_t>(end - pos);
    if (m.length < kMinMatch ||
        (m.length == kMinMatch && m.distance > kFarForThree))
      m = Match{};
  }
  return m;
}

}  // namespace

void parse_lazy(std::span<const uint8_t> data, size_t begin, size_t end,
                MatchFinder& finder, TokenStream& out) {
  size_t pos = begin;
  Match current = copy_within(finder, pos, end);
  while (pos < end) {
    finder.insert(pos);
    if (current.length < kMinMatch) {
      out.literal(data[pos]);
      current = copy_within(finder, ++pos, end);
      continue;
    }
    if (current.length < kMaxMatch && pos + 1 < end) {
      Match next = copy_within(finder, pos + 1, end);
      // On a tie the earlier copy stays. A longer one becomes current without a second search, and
      // may be put off in turn.
      if (next.length > current.length) {
        out.literal(data[pos++]);
        current = next;
        continue;
      }
    }
    out.copy(current);
    // pos itself is inserted already: a copy of 5 at 10 adds 11 to 14, so later copies can start
    // there.
    for (size_t i = pos + 1; i < pos + current.length; ++i) finder.insert(i);
    pos += current.length;
    current = copy_within(finder, pos, end);
  }
}

CostModel::CostModel() {
  for (float& c : literal) c = 8;
  // A copy of three from distance 1 costs 5 + 5 = 10 bits here, against 24 for three literals.
  // Lengths below kMinMatch get no price and must not be looked up.
  for (int len = kMinMatch; len <= kMaxMatch; ++len)
    length[len] = 5 + kLengthExtra[kSymbols.length[len]];
  for (int s = 0; s < kDistanceCodes; ++s)
    distance[s] = 5.0f + kDistanceExtra[s];
}

void CostModel::learn(std::span<const Token> tokens) {
  uint32_t lit_freqs[kLiterals] = {};
  uint32_t dist_freqs[kDistanceCodes] = {};
  count_symbols(tokens, lit_freqs, dist_freqs);
  uint8_t lit[kLiterals], dist[kDistanceCodes];
  huffman_lengths(lit_freqs, kLiterals, kMaxCodeBits, lit);
  huffman_lengths(dist_freqs, kDistanceCodes, kMaxCodeBits, dist);
  // A symbol not seen would get a long code if it were used.
  auto bits = [](uint8_t len) { return len ? float(len) : 14.0f; };
  for (int b = 0; b < 256; ++b) literal[b] = bits(lit[b]);
  for (int len = kMinMatch; len <= kMaxMatch; ++len) {
    int s = kSymbols.length[len];
    length[len] = bits(lit[kFirstLengthCode + s]) + kLengthExtra[s];
  }
  for (int s = 0; s < kDistanceCodes; ++s)
    distance[s] = bits(dist[s]) + kDistanceExtra[s];
}

void OptimalParser::run(size_t begin, size_t end, std::vector<Token>& tokens) {
  model_ = CostModel();
  // The model carries over: a later stretch starts from the costs learnt on the one before. From 0
  // to 70000 the stretches start at 0, 32768 and 65536.
  for (size_t start = begin; start < end; start += kStretch) {
    size_t stop = std::min(end, start + kStretch);
    find_copies(start, stop);
    // The first stretch has no costs learnt yet: a first guess at its
    // tokens, from the copies just found, tells them well enough.
    if (start == begin) {
      first_guess(start, stop);
      model_.learn(chosen_);
    }
    for (int pass = 0; pass < passes_; ++pass) {
      choose(start, stop);
      collect(start, stop);
      model_.learn(chosen_);
    }
    tokens.insert(tokens.end(), chosen_.begin(), chosen_.end());
  }
}

void OptimalParser::first_guess(size_t start, size_t end) {
  chosen_.clear();
  const size_t n = end - start;
  for (size_t i = 0; i < n;) {
    if (run_of_[i] != kNotInRun) {
      const RunCopies& run = runs_[static_cast<size_t>(run_of_[i])];
      const size_t pos = start + i;
      // A run of 600 after a different byte becomes a literal and copies of 258, 258 and 83, if
      // the stretch holds it all.
      size_t rest = std::min<size_t>({run.end - pos, kMaxMatch, n - i});
      if ((pos > run.begin || run.repeat_possible) && rest >= kMinMatch) {
        chosen_.push_back(Token::copy(static_cast<uint32_t>(rest), 1));
        i += rest;
        continue;
      }
    } else if (first_[i] < first_[i + 1]) {
      // The copies of a position are stored by rising length, so its last is the longest.
      const Match m = copies_[first_[i + 1] - 1];
      chosen_.push_back(Token::copy(m.length, m.distance));
      i += m.length;
      continue;
    }
    chosen_.push_back(Token::literal(data_[start + i]));
    ++i;
  }
}

void OptimalParser::find_copies(size_t start, size_t end) {
  const size_t n = end - start;
  // Every entry is written below: no need to clear them first.
  first_.resize(n + 1);
  run_of_.resize(n);
  interior_.resize(n + 1);
  // The stretch's end is a node: copies may end there, and try_copy does not look up run_of_[n],
  // which is past the end.
  interior_[n] = kNode;
  copies_.clear();
  runs_.clear();
  sources_.clear();
  std::vector<Match> found;
  for (size_t i = 0; i < n;) {
    const size_t pos = start + i;
    const uint8_t* p = data_.data() + pos;
    first_[i] = static_cast<uint32_t>(copies_.size());
    run_of_[i] = kNotInRun;
    interior_[i] = kNode;
    if (pos + kMinMatch <= data_.size() && p[0] == p[1] && p[1] == p[2]) {
      const MatchFinder::Run& run = finder_->run_at(pos);
      // The third field is true where a stretch starts in the middle of a run: distance 1 then
      // works from its first byte.
      RunCopies copies{pos, run.end, pos > 0 && p[-1] == p[0],
                       static_cast<uint32_t>(sources_.size()), 0};
      if (run.ends_inside)
        sources_.insert(sources_.end(), run.sources.begin(), run.sources.end());
      copies.source_end = static_cast<uint32_t>(sources_.size());
      runs_.push_back(copies);
      // The positions with three bytes of the run ahead.  Only the
      // first three, and from there every kMaxMatch-th, are places a
      // token may start (nodes); a copy that would end in between ends
      // at the node before.
      const size_t last = std::min(run.end - 2, end);
      for (; start + i < last; ++i) {
        first_[i] = static_cast<uint32_t>(copies_.size());
        run_of_[i] = static_cast<int32_t>(runs_.size() - 1);
        // For a run from 1000 the nodes are 1000, 1001, 1002, 1260, 1518 and so on: from 1002 a
        // full copy of 258 leads from each to the next.
        const size_t into = start + i - pos;
        interior_[i] =
            into > 2 && (into - 2) % kMaxMatch != 0 ? kInsideRun : kNode;
        finder_->insert(start + i);
      }
      continue;
    }
    found.clear();
    finder_->find(pos, &found);
    finder_->insert(pos);
    uint32_t longest = 0;
    for (Match m : found) {
      // Cutting at the stretch's end can make lengths equal, and then the first found stays: with
      // 20 bytes left, 18, 30 and 40 become 18, 20 and 20, and the last is dropped.
      m.length = std::min<uint32_t>(m.length, static_cast<uint32_t>(n - i));
      if (m.length < kMinMatch || m.length <= longest) continue;
      copies_.push_back(m);
      longest = m.length;
    }
    ++i;
  }
  first_[n] = static_cast<uint32_t>(copies_.size());
}

void OptimalParser::try_copy(size_t i, uint32_t length, uint32_t distance,
                             float& best, Match& choice) const {
  if (interior_[i + length] == kInsideRun) {
    const size_t from = start_ + i;
    const size_t begin = runs_[static_cast<size_t>(run_of_[i + length])].begin;
    // A copy of 200 from 900 would end at 1100, inside a run from 1000. The node before is 1002,
    // so it is cut to 102.
    const size_t node =
        begin + 2 + (from + length - begin - 2) / kMaxMatch * kMaxMatch;
    if (node < from + kMinMatch) return;
    length = static_cast<uint32_t>(node - from);
  }
  float c = model_.length[length] +
            model_.distance[kSymbols.distance_symbol(distance)] +
            cost_[i + length];
  if (c < best) {
    best = c;
    choice = Match{length, distance};
  }
}

void OptimalParser::try_lengths(size_t i, uint32_t from, uint32_t length,
                                uint32_t distance, float& best,
                                Match& choice) const {
  // With `from` at 3, a copy of 20 is tried at 3 to 8 and at 20, one of 6 at 3 to 6.
  const uint32_t top = std::min(length, kFullLengths);
  for (uint32_t len = from; len <= top; ++len)
    try_copy(i, len, distance, best, choice);
  if (length > top) try_copy(i, length, distance, best, choice);
}

void OptimalParser::choose(size_t start, size_t end) {
  const size_t n = end - start;
  start_ = start;
  cost_.resize(n + 1);
  step_.resize(n);
  cost_[n] = 0;
  // Backwards, because the price of a token includes cost_ at the place where it ends, which must
  // be settled first.
  for (size_t i = n; i-- > 0;) {
    if (interior_[i] == kInsideRun) {
      cost_[i] = kNever;
      step_[i] = Match{1, 0};
      continue;
    }
    float best = model_.literal[data_[start + i]] + cost_[i + 1];
    Match choice{1, 0};
    if (run_of_[i] != kNotInRun) {
      const RunCopies& run = runs_[static_cast<size_t>(run_of_[i])];
      const size_t pos = start + i;
      const uint32_t room =
          static_cast<uint32_t>(std::min<size_t>(kMaxMatch, n - i));
      const size_t need = run.end - pos;
      const uint32_t rest = static_cast<uint32_t>(std::min<size_t>(need, room));
      if ((pos > run.begin || run.repeat_possible) && rest >= kMinMatch)
        try_copy(i, rest, 1, best, choice);
      // The sources are sorted by falling run length, each carrying the
      // best follow of those before it: the last long enough serves.
      const MatchFinder::RunSource* usable = nullptr;
      for (uint32_t k = run.first_source; k < run.source_end; ++k) {
        if (sources_[k].run < std::min<size_t>(need, kMaxMatch)) break;
        usable = &sources_[k];
      }
      if (usable) {
        // The copy goes on past the run's end into the bytes that follow the source: with 40 bytes
        // of run left and a follow of 12 it covers 52, given the room.
        uint32_t length = static_cast<uint32_t>(
            std::min<size_t>(room, need + usable->follow));
        if (length > rest) try_copy(i, length, usable->distance, best, choice);
      }
    } else {
      uint32_t from = kMinMatch;
      for (uint32_t k = first_[i]; k < first_[i + 1]; ++k) {
        const Match m = copies_[k];
        try_lengths(i, from, m.length, m.distance, best, choice);
        // Short lengths are not tried again with a later copy: after one of 5, the next, of 20, is
        // tried at 6, 7, 8 and 20.
        from = std::max(from, std::min(m.length, kFullLengths) + 1);
      }
    }
    cost_[i] = best;
    step_[i] = choice;
  }
}

void OptimalParser::collect(size_t start, size_t end) {
  chosen_.clear();
  for (size_t i = 0; i < end - start;) {
    Match m = step_[i];
    // Distance 0 marks a literal. The steps of positions inside a copy are passed over unread.
    if (m.distance == 0) {
      chosen_.push_back(Token::literal(data_[start + i]));
      ++i;
    } else {
      chosen_.push_back(Token::copy(m.length, m.distance));
      i += m.length;
    }
  }
}

}  // namespace tilegrab
