#include "operationrun.h"

namespace IPGen {

Placement placementOf(Caller caller, bool severalInstances)
{
    if (severalInstances)
        return Placement::Children;
    return caller == Caller::Window ? Placement::Child : Placement::InProcess;
}

} // namespace IPGen
