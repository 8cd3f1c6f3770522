#pragma once
// What a level's card in the level list says of its order, short enough for two lines on the card
// beside the dish picture.

#include <string>
#include <string_view>

namespace game {

// The first dish of an order line and, on a line of its own, how many more the order has:
// "Deliver 1 King Jr. Meal and 1 Cottage Pie" gives "King Jr. Meal\nand 1 more"; a count above
// one stays ("2 Vevedod Edivu Durore"). A line that is not an order is given back as it stands.
std::string LevelCardDish(std::string_view orderLine);

}  // namespace game
