#pragma once

class QAbstractButton;

// Return and Enter click a painted button as Space does, so that a list row, a picker's segment or
// a link answers the keyboard the way it answers the pointer.
namespace ReturnKeyClick {

void install(QAbstractButton* button);

} // namespace ReturnKeyClick
