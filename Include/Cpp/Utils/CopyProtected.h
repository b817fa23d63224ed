#pragma once

// Base of every class whose objects have identity and one owner: they can be
// neither copied nor assigned.
class TCopyProtected {
public:
  TCopyProtected() = default;
  virtual ~TCopyProtected() = default;

private:
  TCopyProtected(const TCopyProtected&);
  TCopyProtected& operator=(const TCopyProtected&);
};
