#pragma once

#include <cstdint>

// Reference-counted base of every toolkit object. A new object holds one
// reference, owned by its creator; whoever keeps a pointer beyond the call
// that handed it over takes its own with remember() and gives it back with
// forget(). The last forget() deletes the object.
//
// Window thread only: counts are plain integers.
class CBaseObject
{
  public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : CBaseObject() {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    void remember() { ++references_; }
    void forget()
    {
        if (--references_ <= 0) delete this;
    }
    int32_t getNbReference() const { return references_; }

    // Class-name query walking up the class chain; each class answers its
    // own name and defers to its base.
    virtual bool isTypeOf(const char* className) const;
    // A fresh copy made with the copy constructor, or nullptr where copying
    // makes no sense.
    virtual CBaseObject* newCopy() const { return nullptr; }

  private:
    int32_t references_ = 1;
};

// Holds one reference for a scope (also across calls that may drop the
// owner's reference, such as a listener closing the window).
template <class T> class SharedPointer
{
  public:
    explicit SharedPointer(T* object = nullptr) : ptr_(object)
    {
        if (ptr_) ptr_->remember();
    }
    ~SharedPointer()
    {
        if (ptr_) ptr_->forget();
    }
    SharedPointer(const SharedPointer&) = delete;
    SharedPointer& operator=(const SharedPointer&) = delete;
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }

  private:
    T* ptr_;
};
