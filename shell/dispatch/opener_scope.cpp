#include "opener_scope.h"

namespace murra {

bool openerAllows(std::string_view url) {
  return url.starts_with("https://") || url.starts_with("http://127.0.0.1:8787/");
}

}  // namespace murra
