// The folder of direct mode's LOAD, SAVE and FILES on the disk.
#pragma once

#include "basic/direct_mode.h"

#include <string>

namespace app {

// Names are relative to the folder (the current one unless given); SAVE replaces a file whole.
class DiskFolder : public basic::ProgramFolder {
public:
    explicit DiskFolder(std::string folder = {});

    std::optional<std::string> read(const std::string& name) override;
    std::string write(const std::string& name, const std::string& bytes) override;
    std::vector<std::string> programs() override;

private:
    std::string path(const std::string& name) const;
    std::string folder_;
};

} // namespace app
