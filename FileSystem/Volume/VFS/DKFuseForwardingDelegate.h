// The base of the delegates that stand in front of another one and change only a few of its calls (the
// cloud file system's connection rules, the timing proxy): every operation not overridden goes to the
// forwarded delegate unchanged, with the same paths and the same answer.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/FUSE/DKFuseDelegateProtocol.h"

// Thread-safe: as the forwarded delegate is (it holds no state of its own). `Interface` is the delegate
// protocol the subclass implements (the plain delegate or one of its extensions).
template <typename Interface = DKFuseDelegateProtocol>
class DKFuseForwardingDelegate : public Interface {
public:
    using UserData = DKFuseDelegateProtocol::UserData;

    // The reference is to this object's own member: copy the pointer to keep the delegate beyond
    // the life of this object.
    const std::shared_ptr<DKFuseDelegateProtocol>& forwardedDelegate() const { return m_forwarded; }

    // Calls the forwarded delegate makes on itself do not come back through this object, so a
    // subclass's override sees only the calls made on the subclass. An override that still wants
    // the move done has to call `m_forwarded` or this base method itself.
    Status moveItemAtPath(const std::string& source, const std::string& destination, FuseMoveOptions options) override
    {
        return m_forwarded->moveItemAtPath(source, destination, options);
    }
    Status removeDirectoryAtPath(const std::string& path) override { return m_forwarded->removeDirectoryAtPath(path); }
    Status removeItemAtPath(const std::string& path) override { return m_forwarded->removeItemAtPath(path); }
    // The attributes go along untouched; nothing here checks or completes them before the
    // directory is made.
    Status createDirectoryAtPath(const std::string& path, const FuseSetAttributes& attributes) override
    {
        return m_forwarded->createDirectoryAtPath(path, attributes);
    }
    // The UserData in the answer belongs to the forwarded delegate and comes back to it in later
    // calls on the file. A subclass that puts its own value in its place must translate it in
    // every method that takes UserData.
    Expected<UserData> createFileAtPath(const std::string& path, const FuseSetAttributes& attributes, int flags) override
    {
        return m_forwarded->createFileAtPath(path, attributes, flags);
    }
    // Both arguments are strings, so swapping them would still compile: keep `path` first and
    // `otherPath` second, as the forwarded delegate expects.
    Status linkItemAtPath(const std::string& path, const std::string& otherPath) override
    {
        return m_forwarded->linkItemAtPath(path, otherPath);
    }
    Status createSymbolicLinkAtPath(const std::string& path, const std::string& destinationPath) override
    {
        return m_forwarded->createSymbolicLinkAtPath(path, destinationPath);
    }
    Expected<std::string> destinationOfSymbolicLinkAtPath(const std::string& path) override
    {
        return m_forwarded->destinationOfSymbolicLinkAtPath(path);
    }
    // Like createFileAtPath, hands out the forwarded delegate's own UserData. A failed open passes
    // through as the error it is, with no retry or fallback here.
    Expected<UserData> openFileAtPath(const std::string& path, int mode) override
    {
        return m_forwarded->openFileAtPath(path, mode);
    }
    // Returns nothing, so a failure while releasing cannot be reported through this call. A
    // subclass that overrides it must still forward it, or the forwarded delegate never learns
    // that the open ended.
    void releaseFileAtPath(const std::string& path, const UserData& userData) override
    {
        m_forwarded->releaseFileAtPath(path, userData);
    }
    // Unlike the release, this has a Status to answer with, and an error of the forwarded delegate
    // reaches the caller through it.
    Status flushFileAtPath(const std::string& path, const UserData& userData) override
    {
        return m_forwarded->flushFileAtPath(path, userData);
    }
    // The forwarded delegate fills the caller's buffer directly, without a copy in between, and
    // its count is returned as it is: if 4096 bytes are asked for and it answers 1000, the caller
    // gets 1000.
    Expected<std::size_t> readFileAtPath(const std::string& path, const UserData& userData, char* buffer,
                                         std::size_t size, off_t offset) override
    {
        return m_forwarded->readFileAtPath(path, userData, buffer, size, offset);
    }
    // A count smaller than `size` is passed on too; the rest is not written by a second call here.
    Expected<std::size_t> writeFileAtPath(const std::string& path, const UserData& userData, const char* buffer,
                                          std::size_t size, off_t offset) override
    {
        return m_forwarded->writeFileAtPath(path, userData, buffer, size, offset);
    }
    Expected<std::vector<std::string>> contentsOfDirectoryAtPath(const std::string& path) override
    {
        return m_forwarded->contentsOfDirectoryAtPath(path);
    }
    // The result has two parts, the returned names and `error`, which the forwarded delegate sets
    // through the reference. It is forwarded separately from contentsOfDirectoryAtPath, so a
    // subclass that changes listings has to override both.
    std::vector<std::string> contentsAndErrorOfDirectoryAtPath(const std::string& path, std::optional<Error>& error) override
    {
        return m_forwarded->contentsAndErrorOfDirectoryAtPath(path, error);
    }
    Status setAttributes(const FuseSetAttributes& attributes, const std::string& path, const UserData& userData) override
    {
        return m_forwarded->setAttributes(attributes, path, userData);
    }
    Expected<FuseItemAttributes> attributesOfItemAtPath(const std::string& path, const UserData& userData) override
    {
        return m_forwarded->attributesOfItemAtPath(path, userData);
    }
    Expected<FuseVolumeAttributes> attributesOfFileSystemForPath(const std::string& path) override
    {
        return m_forwarded->attributesOfFileSystemForPath(path);
    }
    Expected<std::vector<std::string>> extendedAttributesOfItemAtPath(const std::string& path) override
    {
        return m_forwarded->extendedAttributesOfItemAtPath(path);
    }
    // The name comes before the path here and in the two methods below, while the listing above
    // takes the path alone. Both are strings, so a swap would not be caught by the compiler.
    Expected<std::string> valueOfExtendedAttribute(const std::string& name, const std::string& path,
                                                   std::uint32_t position) override
    {
        return m_forwarded->valueOfExtendedAttribute(name, path, position);
    }
    Status setExtendedAttribute(const std::string& name, const std::string& path, const std::string& value,
                                std::uint32_t position, FuseXattrOptions options) override
    {
        return m_forwarded->setExtendedAttribute(name, path, value, position, options);
    }
    Status removeExtendedAttribute(const std::string& name, const std::string& path) override
    {
        return m_forwarded->removeExtendedAttribute(name, path);
    }
    // `mode`, `offset` and `length` are all integers that convert to one another silently, so
    // their order matters.
    Status preallocateFileAtPath(const std::string& path, const UserData& userData, int mode, off_t offset,
                                 off_t length) override
    {
        return m_forwarded->preallocateFileAtPath(path, userData, mode, offset, length);
    }
    // An empty optional is a different answer from a Status that holds success or an error; both
    // are kept apart by returning the optional itself.
    std::optional<Status> removeDirectoryAtPathExtension(const std::string& path) override
    {
        return m_forwarded->removeDirectoryAtPathExtension(path);
    }
    // Independent of moveItemAtPath: overriding one leaves the other going straight to the
    // forwarded delegate.
    std::optional<Error> blockMoveItemAtPath(const std::string& source, const std::string& destination) override
    {
        return m_forwarded->blockMoveItemAtPath(source, destination);
    }

protected:
    // `forwarded` must not be null.
    explicit DKFuseForwardingDelegate(std::shared_ptr<DKFuseDelegateProtocol> forwarded)
        : m_forwarded(std::move(forwarded))
    {
    }

    // Set once in the constructor.
    const std::shared_ptr<DKFuseDelegateProtocol> m_forwarded;
};
