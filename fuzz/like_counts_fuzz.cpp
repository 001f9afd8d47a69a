// Like-count reply bodies, stored and read back into a grid.
#include <cstdint>

#include "fuzz/fuzz_app.h"
#include "library/catalogue.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto& f = mk::fuzz::fuzz_app();
  f.app->pageonline = 0;
  mk::LabGrid grid = mk::refreshgrid(*f.app, "");
  if (mk::store_like_counts(*f.app, std::string(mk::fuzz::as_text(data, size)))) mk::update_grid_counts(*f.app, grid);
  return 0;
}
