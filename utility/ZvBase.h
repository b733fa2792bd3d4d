// The root of the library's kind and item classes and of the program's items.
#ifndef ZV_BASE_H
#define ZV_BASE_H

class ZvBase {
public:
    virtual ~ZvBase() = default;
};

#endif
