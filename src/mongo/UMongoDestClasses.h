#pragma once

// Registers the destination models that the session object factory creates by name: the
// collection options, the collections container and the item map's destination columns.
// Called once at start-up with the other registrations of the MongoDB side.
void registerMongoDestClasses();
