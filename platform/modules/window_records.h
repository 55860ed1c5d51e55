// A window view turned into its C record and back, on either side of the
// front-end seam.
#pragma once

#include <vector>

#include "platform/frontend.h"
#include "platform/modules/front_end_records.h"

namespace platform {

// The record of a view, pointing into the view, which must outlive it.
class WindowRecordOf {
public:
    explicit WindowRecordOf(const WindowView& view);
    WindowRecordOf(const WindowRecordOf&) = delete;
    WindowRecordOf& operator=(const WindowRecordOf&) = delete;

    [[nodiscard]] const WindowRecord* Record() const { return &record_; }

private:
    std::vector<ControlRecord> controls_;
    WindowRecord record_{};
};

[[nodiscard]] WindowView ViewOf(const WindowRecord& record);

}  // namespace platform
