// The parsers: the tokens a deflate stream is made of, chosen from the
// copies the match finder finds.  The lazy parse is quick; the cost-based
// one chooses, stretch by stretch, the tokens of least cost.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "tools/gif2png/block_writer.h"
#include "tools/gif2png/deflate_format.h"
#include "tools/gif2png/match_finder.h"

namespace tilegrab {

// Hash tables no larger than the data needs: a small input does not pay
// for clearing a large table.
int hash_bits_for(size_t size);

// Greedy matching that defers a copy by one byte when the copy there is
// longer, as zlib does, over data[begin, end): no copy reaches past
// `end`.  The finder knows the places before `begin` that it may use.
void parse_lazy(std::span<const uint8_t> data, size_t begin, size_t end,
                MatchFinder& finder, TokenStream& out);

// What a parse costs in bits, symbol by symbol, from the codes a block of
// such tokens would get.
struct CostModel {
  float literal[256];
  float length[kMaxMatch + 1];
  float distance[kDistanceCodes];

  // Before any tokens are seen: copies cheap, literals dear, as on
  // images with flat areas.
  CostModel();
  void learn(std::span<const Token> tokens);
};

// Chooses, over a stretch of the data at a time, the tokens of least cost
// by the model.  Every copy found is tried at its whole length and at
// every length up to kFullLengths.  Inside a run of one byte the copies
// follow from the run (see MatchFinder::find_in_run), so they are worked
// out there rather than searched and stored byte by byte.
class OptimalParser {
 public:
  OptimalParser(std::span<const uint8_t> data, MatchFinder& finder, int passes)
      : data_(data), finder_(&finder), passes_(passes) {}

  // The tokens of the bytes from `begin` to `end`, from costs learnt
  // afresh: the first stretch is chosen once more with the costs of its
  // own first choice.
  void run(size_t begin, size_t end, std::vector<Token>& tokens);

 private:
  static constexpr size_t kStretch = size_t{1} << 15;
  static constexpr uint32_t kFullLengths = 8;
  static constexpr int32_t kNotInRun = -1;
  static constexpr float kNever = 1e30f;
  // What a position is (interior_).
  static constexpr uint8_t kNode = 0;       // searched, or a run's node
  static constexpr uint8_t kInsideRun = 1;  // no token starts here

  struct RunCopies {
    size_t begin;          // its first position with a search
    size_t end;            // where the run ends
    bool repeat_possible;  // the byte before its first position is its own
    uint32_t first_source;
    uint32_t source_end;  // sources_[first_source, source_end)
  };

  void find_copies(size_t start, size_t end);
  // Tries a copy of `length` from `distance` back at position `i`, cut
  // back to end at a node.
  void try_copy(size_t i, uint32_t length, uint32_t distance, float& best,
                Match& choice) const;
  // Tries a copy of `length`, and shortened to every length from `from`
  // up to kFullLengths.
  void try_lengths(size_t i, uint32_t from, uint32_t length, uint32_t distance,
                   float& best, Match& choice) const;
  void choose(size_t start, size_t end);
  void collect(size_t start, size_t end);
  // Tokens for the stretch without any costs: the longest copy found at
  // each place, else a literal.  Not a parse to write (a copy may end
  // inside a run, between nodes), only one to learn costs from.
  void first_guess(size_t start, size_t end);

  std::span<const uint8_t> data_;
  MatchFinder* finder_;
  int passes_;
  CostModel model_;
  std::vector<uint32_t> first_;  // per byte: its first entry in copies_
  std::vector<Match> copies_;
  std::vector<int32_t> run_of_;  // per byte: its entry in runs_, if any
  // per byte: inside a run, not a node (bytes: std::vector<bool> costs
  // a tenth of the parse in bit fiddling)
  std::vector<uint8_t> interior_;
  size_t start_ = 0;  // of the stretch being chosen
  std::vector<RunCopies> runs_;
  std::vector<MatchFinder::RunSource> sources_;
  std::vector<float> cost_;
  std::vector<Match> step_;
  std::vector<Token> chosen_;
};

}  // namespace tilegrab
