#include "fetch/progress.h"

#include <cmath>

#include "base/text_format.h"

namespace tilegrab {

std::string duration_text(double seconds) {
  // A clock that went wrong says nothing useful; nor does less than zero.
  if (!(seconds > 0)) seconds = 0;
  if (seconds > 1e9) seconds = 1e9;
  long s = std::lround(seconds);
  if (s < 60) return text_format("%lds", s);
  if (s < 3600) return text_format("%ldm%02lds", s / 60, s % 60);
  if (s < 86400) return text_format("%ldh%02ldm", s / 3600, s % 3600 / 60);
  return text_format("%ldd%02ldh", s / 86400, s % 86400 / 3600);
}

Progress::Progress(Console& console, Clock& clock, ProgressStyle style,
                   std::size_t total)
    : console_(console), clock_(clock), style_(style), total_(total) {}

void Progress::start_tile(const std::string& name) {
  if (done_ == 0) started_ = clock_.clock_seconds();
  ++position_;
  name_ = name;
  if (style_ == ProgressStyle::kLines) console_.print_error(line() + "\n");
  show();
}

void Progress::skip_tile() { ++position_; }

void Progress::tile_failed() { ++failed_; }

void Progress::tile_done() {
  ++done_;
  last_done_ = clock_.clock_seconds();
}

void Progress::hide() {
  if (style_ == ProgressStyle::kInPlace) console_.show_status("");
}

void Progress::show() {
  if (style_ != ProgressStyle::kInPlace || position_ == 0) return;
  // A line as wide as the terminal, or wider, would wrap onto a new line
  // that the next one cannot draw over: it is cut one column short.
  std::string text = line();
  int columns = console_.error_columns();
  if (columns > 0 && text.size() >= static_cast<std::size_t>(columns))
    text.resize(static_cast<std::size_t>(columns) - 1);
  console_.show_status(text);
}

void Progress::finish() { hide(); }

std::string Progress::line() const {
  std::string text = text_format("tile %zu/%zu %s, %d failed", position_,
                                 total_, name_.c_str(), failed_);
  if (done_ > 0) {
    // The pace of the tiles done so far, over those still to come, this
    // one included.
    double pace = (last_done_ - started_) / static_cast<double>(done_);
    double left = pace * static_cast<double>(total_ - position_ + 1);
    text += ", about " + duration_text(left) + " left";
  }
  return text;
}

}  // namespace tilegrab
