// The object that holds a path data and keeps something derived from its
// entries up to date (the path object keeps its outline). The path data
// calls it after each change of its entries, once the owner has been
// notified. The holder owns the path data, so it outlives every call.
#pragma once

namespace XK {

class CPathData;

class IPathDataHolder {
public:
    virtual void OnPathDataChanged(CPathData* pathData) = 0;

protected:
    ~IPathDataHolder() = default;
};

}  // namespace XK
