/*
 * Runs read_track against a fake world that supplies the file, records the output and can raise a
 * stop. A helper catches the way each run ended, so a test can compare the status, the exact
 * message and the number of bytes read.
 */
#include "app/track_file.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstddef>
#include <string>
#include <vector>

#include "gpx/gpx_reader.h"
#include "tests/ended_with.h"
#include "tests/fake_world.h"

namespace tilegrab {
namespace {

const std::string kGpx =
    "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\" "
    "xmlns=\"http://www.topografix.com/GPX/1/1\">\n"
    "<trk><trkseg><trkpt lat=\"47.125\" lon=\"8.5\"/>\n"
    "<trkpt lat=\"-33.75\" lon=\"151.25\"/></trkseg></trk></gpx>\n";

const std::string kUsable =
    ". --track needs a GPX file with track, route or way points.\n";

// A run that ends early leaves `track` empty, since the assignment inside the lambda is not
// reached.
struct Read {
  int status = testing::kReturned;
  std::vector<GeoPoint> track;
};

Read read(testing::FakeWorld& world) {
  Read r;
  // The one fake world stands in for the files, the console and the stop signal.
  r.status = testing::ended_with(
      [&] { r.track = read_track("trip.gpx", world, world, world); });
  return r;
}

// The file is read piece by piece, however small the pieces the system
// hands back.
TEST(TrackFile, ReadsTheFileInPieces) {
  // With 0 the whole file still arrives, as the byte count below shows, so 0 does not mean empty
  // reads.
  for (std::size_t piece : {0, 1, 5}) {
    SCOPED_TRACE(piece);
    testing::FakeWorld world;
    world.files["trip.gpx"] = kGpx;
    world.read_piece = piece;
    Read r = read(world);
    ASSERT_EQ(r.status, testing::kReturned) << world.out;
    ASSERT_EQ(r.track.size(), 2u);
    // Exact comparison works because these coordinates are binary fractions, such as 47.125 = 47 +
    // 1/8.
    EXPECT_EQ(r.track[0].lat, 47.125);
    EXPECT_EQ(r.track[0].lon, 8.5);
    EXPECT_EQ(r.track[1].lat, -33.75);
    EXPECT_EQ(r.track[1].lon, 151.25);
    EXPECT_EQ(world.bytes_read, kGpx.size());
    EXPECT_EQ(world.out, "");
  }
}

TEST(TrackFile, RefusesWhatCannotBeReadOrUsed) {
  const std::string cant_read =
      "\n*** Can't read the track file trip.gpx; check the path given to "
      "--track.\n";
  const struct {
    const char* name;
    bool present;
    bool read_fails;
    std::string contents;
    int status;
    std::string out;
  } cases[] = {
      {"missing", false, false, "", 19, cant_read},
      {"opened, not read (a directory)", true, true, kGpx, 19, cant_read},
      {"empty", true, false, "", 20,
       "\n*** Can't use trip.gpx as a track: the file is empty" + kUsable},
      {"cut short", true, false, kGpx.substr(0, kGpx.size() - 7), 20,
       "\n*** Can't use trip.gpx as a track: line 4: not readable as XML: "
       "no element found" +
           kUsable},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::FakeWorld world;
    if (c.present) world.files["trip.gpx"] = c.contents;
    if (c.read_fails) world.unreadable.insert("trip.gpx");
    world.read_piece = 3;
    Read r = read(world);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(world.out, c.out);
  }
}

// A file past the limit is refused for its size once one byte more than
// the limit has come, however the rest of it would read, and no more of it
// is read.
TEST(TrackFile, AFileTooLargeIsReadOneBytePastTheLimit) {
  const std::size_t limit = GpxLimits{}.max_bytes;
  testing::FakeWorld world;
  // Valid GPX followed by spaces, so nothing but the size can be at fault.
  world.files["trip.gpx"] = kGpx + std::string(limit, ' ');
  Read r = read(world);
  EXPECT_EQ(r.status, 20);
  EXPECT_EQ(world.out,
            "\n*** Can't use trip.gpx as a track: the file is larger than 64 "
            "MiB" +
                kUsable);
  EXPECT_EQ(world.bytes_read, limit + 1);
}

// Reading a long file answers a stop between its pieces.
TEST(TrackFile, AStopWhileReadingEndsTheRun) {
  testing::FakeWorld world;
  world.files["trip.gpx"] = kGpx;
  world.read_piece = 4;
  // Set before reading starts, so the first check ends the run ahead of any read: status 130 (128
  // + 2) and zero bytes.
  world.stop_signal = SIGINT;
  Read r = read(world);
  EXPECT_EQ(r.status, 130);
  EXPECT_EQ(world.out, "\n*** Interrupted.\n");
  EXPECT_EQ(world.bytes_read, 0u);
}

}  // namespace
}  // namespace tilegrab
