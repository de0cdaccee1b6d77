// zarnfont: see, check, extract and export what bmpzarn's icon fonts hold, and prepare icons
// from any picture.
#include <span>

#include "zarnfont/zarnfont_program.h"

int main(int argc, char** argv) {
  return zarn::zarnfont::RunZarnfont(
      std::span<const char* const>(argv, static_cast<std::size_t>(argc)), ZARNFONT_VERSION);
}
