#pragma once
// FileUtils' resource root and search paths as they stood when this was made; restore() puts them
// back. A test that points FileUtils at other resources keeps one (a fixture member or a local)
// and restores where it is done with them.

#include <string>
#include <vector>

#include "engine/FileUtils.h"

namespace bq::test {

class SavedResourcePaths {
public:
    SavedResourcePaths() : root_(files()->getResourceRoot()), searchPaths_(files()->getSearchPaths()) {}
    void restore() const {
        files()->setResourceRoot(root_);
        files()->setSearchPaths(searchPaths_);
    }

private:
    static engine::FileUtils* files() { return engine::FileUtils::getInstance(); }
    std::string root_;
    std::vector<std::string> searchPaths_;
};

} // namespace bq::test
