// A DialogView that keeps the controls' state in plain fields, so a dialog
// procedure runs without a display.
#pragma once

#include "platform/modal_dialog.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

// Stands in for the real dialog window: what a dialog procedure sets is stored by control id, and
// what it asks for is read back from the same maps. A test can fill the maps beforehand to play
// the user, then inspect them afterwards. The getters look ids up without creating entries, so an
// untouched control reads as empty, unselected, unchecked or at position 0.
class FakeDialogView final : public DialogView {
public:
    struct Scroll {
        int32_t minimum = 0, maximum = 0, position = 0;
    };
    // Text and value of each item in the order added; an item's place in the vector is its index.
    std::map<int32_t, std::vector<std::pair<std::string, int32_t>>> combos;
    // No entry means that nothing is selected, which ComboSelection reports as -1.
    std::map<int32_t, int32_t> selections;
    std::map<int32_t, Scroll> scrolls;
    std::map<int32_t, std::string> texts;
    std::map<int32_t, bool> checks;
    // The period in milliseconds last asked for; no timer runs, so a test has to deliver the ticks
    // itself.
    std::map<int32_t, int32_t> timers;
    int32_t invalidated = 0;
    // Stays -1 until EndDialog stores its result.
    int32_t ended = -1;

    int32_t AddComboItem(int32_t id, const std::string& text, int32_t value) override
    {
        combos[id].emplace_back(text, value);
        return static_cast<int32_t>(combos[id].size()) - 1;
    }
    int32_t ComboItemCount(int32_t id) const override
    {
        auto it = combos.find(id);
        return it == combos.end() ? 0 : static_cast<int32_t>(it->second.size());
    }
    int32_t ComboSelection(int32_t id) const override
    {
        auto it = selections.find(id);
        return it == selections.end() ? -1 : it->second;
    }
    // As the system's combo box: an index outside the list selects nothing.
    void SetComboSelection(int32_t id, int32_t index) override
    {
        // The index is checked against the items present now, so a selection made before the items
        // are added is dropped.
        if (index >= 0 && index < ComboItemCount(id)) {
            selections[id] = index;
        } else {
            selections.erase(id);
        }
    }
    int32_t ComboItemValue(int32_t id, int32_t index) const override
    {
        // An unknown id counts 0 items, so this also returns before at() could throw.
        if (index < 0 || index >= ComboItemCount(id)) return -1;
        return combos.at(id)[static_cast<size_t>(index)].second;
    }
    void SetScrollRange(int32_t id, int32_t minimum, int32_t maximum, bool) override
    {
        Scroll& s = scrolls[id];
        s.minimum = minimum;
        s.maximum = maximum;
        // std::clamp requires its upper bound not to be below the lower one. The max keeps that
        // true for a reversed range: 5 to 2 pins the position at 5.
        s.position = std::clamp(s.position, minimum, std::max(minimum, maximum));
    }
    // As the system's scroll bar: the position stays within the range.
    void SetScrollPosition(int32_t id, int32_t position, bool) override
    {
        Scroll& s = scrolls[id];
        // The range must be set first: a fresh Scroll spans 0 to 0, so a position of 25 would be
        // stored as 0.
        s.position = std::clamp(position, s.minimum, std::max(s.minimum, s.maximum));
    }
    int32_t ScrollPosition(int32_t id) const override
    {
        auto it = scrolls.find(id);
        return it == scrolls.end() ? 0 : it->second.position;
    }
    void SetControlText(int32_t id, const std::string& text) override { texts[id] = text; }
    std::string ControlText(int32_t id) const override
    {
        auto it = texts.find(id);
        return it == texts.end() ? std::string() : it->second;
    }
    bool IsChecked(int32_t id) const override
    {
        auto it = checks.find(id);
        return it != checks.end() && it->second;
    }
    void SetChecked(int32_t id, bool checked) override { checks[id] = checked; }
    void StartTimer(int32_t timerId, int32_t periodMs) override { timers[timerId] = periodMs; }
    void Invalidate() override { ++invalidated; }
    void EndDialog(int32_t result) override { ended = result; }
};
