#pragma once

// Marks a movers job (a build, a refresh) as running for as long as it runs, however it ends.

namespace zentor {

class MoversBusyMark {
public:
    explicit MoversBusyMark(bool& busy) : busy_(busy) { busy_ = true; }
    ~MoversBusyMark() { busy_ = false; }
    MoversBusyMark(const MoversBusyMark&) = delete;
    MoversBusyMark& operator=(const MoversBusyMark&) = delete;

private:
    bool& busy_;
};

}  // namespace zentor
