#include "sources/direct_source.h"

#include "base/text_format.h"
#include "build_settings.h"
#include "fetch/commands.h"
#include "geo/region_code.h"

namespace tilegrab {

namespace {

class DirectSource : public ImageSource {
 public:
  explicit DirectSource(const SourceContext& context) : context_(context) {}

  void source_open() override {}

  Download source_command(const Tile& tile) override {
    // A name without a directory: wget runs in the working directory.
    std::string gif = gif_path("", work_file_name(tile.name));
    std::vector<std::string> argv = wget_prefix(context_.settings.wget, gif);
    argv.push_back(agent_address(tile));
    return {std::move(argv),
            {tile.deadline, gif, kImageSizeLimit, &context_.work.directory()}};
  }

  // After a successful download the GIF is in place; nothing is left to do.
  bool source_complete(const Tile&, std::string&) override { return true; }

  void source_close() override {}

 private:
  // The query's separators are plain ampersands: no shell reads this.
  std::string agent_address(const Tile& tile) const {
    const ScalePlan& plan = context_.plan;
    return text_format(
        "http://%s/pub/agent.dll?qscr=mrdt&ID=%s&CenP=%s,%s&Lang=%s&Alti=%i"
        "&Size=%i,%i&Offs=0.000000,0.000000",
        build::kAgentHost, build::kAgentId, fixed_decimals(tile.lat, 6).c_str(),
        fixed_decimals(tile.lon, 6).c_str(),
        region_code(tile.lat, tile.lon, context_.settings.world_map),
        plan.zoom_level, static_cast<int>(plan.image_size.width),
        static_cast<int>(plan.image_size.height));
  }

  SourceContext context_;
};

}  // namespace

std::unique_ptr<ImageSource> make_direct_source(const SourceContext& ctx) {
  return std::make_unique<DirectSource>(ctx);
}

}  // namespace tilegrab
