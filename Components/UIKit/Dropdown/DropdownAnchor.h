// The corner of a dropdown's face at which its open list is attached, and where the list extends.
#pragma once

enum class DropdownAnchor { bottomLeft, bottomRight, topLeft, topRight };
enum class DropdownDirection { up, down };
