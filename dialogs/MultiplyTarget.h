#pragma once
// The window the copy dialog works for: it makes the copies and places them.
// The opener hands it to the dialog; a dialog without one makes no copies.

class MultiplyTarget {
public:
    virtual ~MultiplyTarget() = default;
    // `count` copies of the selected model; 0 or less, or no selection, changes nothing.
    virtual void MultiplySelectedObject(int count) = 0;
};
