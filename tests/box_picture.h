// The information box with the text "x y " as argbox draws it on a terminal wide enough for it.
#pragma once

#include <string>
#include <vector>

inline const std::vector<std::string> box_of_x_y = {
    "+- Orvanel. ---+",
    "|              |",
    "|  (i)  x y    |",
    "|              |",
    "|    [ OK ]    |",
    "+--------------+",
};
