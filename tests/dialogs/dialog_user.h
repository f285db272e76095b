#pragma once
// A scripted user for the dialogs: one step per frame of whichever dialog is in front, each
// step taken once the previous step's input has been read and acted on.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "platform/dialogs/dialog_runtime.h"

namespace dialog_test {

class DialogUser {
public:
    using Action = std::function<void(platform::Dialog&)>;
    using Condition = std::function<bool(platform::Dialog&)>;

    // Steps given for one dialog wait until a dialog with that title is in front.
    DialogUser& In(std::string title) {
        title_ = std::move(title);
        return *this;
    }
    DialogUser& Do(Action action) {
        steps_.push_back({title_, [action](platform::Dialog& d) {
                              action(d);
                              return true;
                          }});
        return *this;
    }
    // A step for whichever dialog is in front then.
    DialogUser& Anywhere(Action action) {
        steps_.push_back({"", [action](platform::Dialog& d) {
                              action(d);
                              return true;
                          }});
        return *this;
    }
    DialogUser& WaitUntil(Condition condition) {
        steps_.push_back({title_, std::move(condition)});
        return *this;
    }
    DialogUser& Click(int id) {
        return Do([id](platform::Dialog& d) { d.Click(id); });
    }
    DialogUser& Key(int keycode, int modifiers = 0) {
        return Do([=](platform::Dialog& d) { d.PressKey(keycode, modifiers); });
    }
    // Moves onto the control and waits for its tooltip.
    DialogUser& Hover(int id) {
        Do([id](platform::Dialog& d) {
            platform::PixelRect r = d.ControlRect(id);
            d.MoveMouse(r.x + r.width / 2, r.y + r.height / 2);
        });
        return WaitUntil([id](platform::Dialog& d) { return d.tooltipShownFor() == id; });
    }
    // Picks entry `index` of a drop-down list with the mouse.
    DialogUser& Choose(int id, int index) {
        Click(id);
        WaitUntil([](platform::Dialog& d) { return d.listOpen(); });
        return Do([index](platform::Dialog& d) {
            platform::PixelRect r = d.ListEntryRect(index);
            d.ClickAt(r.x + r.width / 2, r.y + r.height / 2);
        });
    }
    DialogUser& Screenshot(std::string path) {
        return Do([path](platform::Dialog& d) { d.SaveScreenshot(path); });
    }

    void Install() {
        platform::SetDialogDriver([this](platform::Dialog& d) { Drive(d); });
    }
    ~DialogUser() { platform::SetDialogDriver(nullptr); }

    bool finished() const { return steps_.empty(); }
    // Whole frames the script may take before it gives up and cancels every dialog.
    uint64_t frameBudget = 3000;

private:
    struct Step {
        std::string title;
        Condition act;
    };

    void Drive(platform::Dialog& d) {
        if (++frames_ > frameBudget) {
            ADD_FAILURE() << "the dialog script got stuck in \"" << d.title() << "\" (focus " << d.focusedControl() << ", list " << d.listOpen() << ", tip " << d.tooltipShownFor() << ") with " << steps_.size()
                          << " steps left";
            d.End(platform::kIdCancel);
            return;
        }
        if (d.inputPending() || d.frame() == 0 || steps_.empty()) return;
        Step& step = steps_.front();
        if (!step.title.empty() && d.title() != step.title) return;
        if (step.act(d)) steps_.pop_front();
    }

    std::string title_;
    std::deque<Step> steps_;
    uint64_t frames_ = 0;
};

}  // namespace dialog_test
