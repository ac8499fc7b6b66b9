#pragma once

class ISingleInstance;
class IMessages;

// Takes the single-instance lock first. When another copy holds it, shows the
// warning and returns true: this copy then ends without creating a window.
bool RefuseSecondCopy(ISingleInstance& lock, IMessages& messages);
