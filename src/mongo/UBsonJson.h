#pragma once

// JSON and BSON both ways, for callers that use more than one of them: the relaxed JSON and
// shell reader, the straight encoder of plain JSON into BSON bytes, the JSON writer and the
// pieces of JSON text they share.
#include "UJsonBsonEncoder.h"
#include "UJsonReader.h"
#include "UJsonText.h"
#include "UJsonWriter.h"
