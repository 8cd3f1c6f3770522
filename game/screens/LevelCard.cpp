/*
 * Shortens an order line for a card by cutting it into counted dishes, keeping the first and
 * counting the rest; a line without the order prefix passes through.
 */
#include "game/screens/LevelCard.h"

#include <fmt/format.h>

#include <cctype>
#include <vector>

namespace game {

std::string LevelCardDish(std::string_view line) {
  constexpr std::string_view kDeliver = "Deliver ";
  if (!line.starts_with(kDeliver)) return std::string(line);
  line.remove_prefix(kDeliver.size());
  // Each dish comes with its count, so ", 1 " and " and 1 " part two dishes, and the "and" of
  // "Fish and Chips" does not.
  const auto next = [&line](size_t* skip) {
    // The earliest separator with a digit after it wins; the length test keeps that look ahead
    // inside the line.
    for (size_t at = 0; at < line.size(); ++at)
      for (std::string_view sep : {std::string_view(", "), std::string_view(" and ")})
        if (line.substr(at).starts_with(sep) && at + sep.size() < line.size() &&
            std::isdigit(static_cast<unsigned char>(line[at + sep.size()]))) {
          *skip = sep.size();
          return at;
        }
    return std::string_view::npos;
  };
  std::vector<std::string_view> dishes;
  while (!line.empty()) {
    size_t skip = 0;
    const size_t cut = next(&skip);
    dishes.push_back(line.substr(0, cut));
    line = cut == std::string_view::npos ? std::string_view() : line.substr(cut + skip);
  }
  if (dishes.empty()) return {};
  std::string_view first = dishes.front();
  // Only a count of exactly one goes: "1 Fish and Chips, 2 Pies" gives "Fish and Chips" and "and 1
  // more", while "10 Pies" stays whole.
  if (first.starts_with("1 ")) first.remove_prefix(2);
  if (dishes.size() == 1) return std::string(first);
  return fmt::format("{}\nand {} more", first, dishes.size() - 1);
}

}  // namespace game
