/* The clone is the FICLONE ioctl (a reflink); the destination is created exclusively so an existing one is
 * never touched, and removed again when the clone fails. */
#define _GNU_SOURCE
#include "fast_clone.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/fs.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

static int clone_link(const char *src, const char *dst, const struct stat *info)
{
    size_t size = info->st_size > 0 ? (size_t)info->st_size + 1 : PATH_MAX;
    char *target = malloc(size);
    if (!target)
        return ENOMEM;
    ssize_t length = readlink(src, target, size);
    if (length < 0 || (size_t)length >= size) {
        int error = length < 0 ? errno : ENAMETOOLONG;
        free(target);
        return error;
    }
    target[length] = '\0';
    int result = symlink(target, dst) == 0 ? 0 : errno;
    free(target);
    return result;
}

int fast_clone(const char *src, const char *dst)
{
    struct stat info;
    if (lstat(src, &info) != 0)
        return errno;
    if (S_ISLNK(info.st_mode))
        return clone_link(src, dst, &info);
    if (!S_ISREG(info.st_mode))
        return S_ISDIR(info.st_mode) ? EISDIR : EINVAL;

    int source = open(src, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (source < 0)
        return errno;
    int destination = open(dst, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, info.st_mode & 07777);
    if (destination < 0) {
        int error = errno;
        close(source);
        return error;
    }
    int result = 0;
    if (ioctl(destination, FICLONE, source) != 0)
        result = errno;
    if (close(destination) != 0 && result == 0)
        result = errno;
    close(source);
    if (result != 0)
        unlink(dst);
    errno = result;
    return result;
}
