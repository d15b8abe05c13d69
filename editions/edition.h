// What sets the two editions apart.  Each edition defines one Edition
// object; the program binds the edition it was built for through
// this_edition(), and tests can reach both.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/settings.h"
#include "core/world.h"
#include "fetch/image_source.h"

namespace tilegrab {

// The scale values of one run after snapping.
struct ActualScale {
  int zoom_level;  // direct edition: one of the agent's zoom levels; else 0
  int actual;      // the scale behind grid steps, tile names, index lines
};

struct Edition {
  std::string_view name;  // "direct" or "scrape"

  // Constants and start values.
  double _DIFF;
  double start_RES_MULTUPLYER;
  std::string_view default_signature;  // empty in the direct edition

  // Option table: position is the handler number.  Positions 0 to 17 and
  // 20 to 23 mean the same in both editions.
  std::span<const std::string_view> par_index;
  // Handles an edition-specific position (18, 19 and, in the scrape
  // edition, 24) with its value.
  void (*edition_option)(int position, const std::string& value,
                         RunSettings& settings, World& world);
  // A position whose value is passed over unread (the scrape edition's
  // "-r"); standing last on the line it simply ends the walk.  -1: none.
  int unread_value_position = -1;

  // Help texts, printed as stored.
  std::string_view usage;
  std::string_view example;

  // Derived image size: sets _h_res and _v_res.
  void (*derive_resolution)(RunSettings& settings);
  // Latitude step from the step base and the latitude overlap divider.
  double (*latitude_step)(double step_base, double lat_divider);
  // Zoom level and actual scale from the snapped scale.
  ActualScale (*actual_scale)(int snapped);
  // The scale report that continues the coordinate line.
  std::string (*scale_report)(int snapped, int actual);

  // Printed when no process could be started for a download command.
  std::string_view cant_execute_wget;

  std::unique_ptr<ImageSource> (*make_image_source)(const SourceContext& ctx);
};

// Defined once per edition library.
const Edition& direct_edition();
const Edition& scrape_edition();

// The edition this program was built as; defined by the edition's main.
const Edition& this_edition();

}  // namespace tilegrab
