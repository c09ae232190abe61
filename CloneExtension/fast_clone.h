/* Clones one file so that the copy shares the source's data blocks until either changes. */
#ifndef ORVANE_FAST_CLONE_H
#define ORVANE_FAST_CLONE_H

/* Returns 0, or the error number: EEXIST when the destination exists (left unchanged), EOPNOTSUPP on a file
 * system that cannot share extents, EXDEV across file systems. A symbolic link at the source is cloned as
 * the link itself; the clone is owned by the caller. */
__attribute__((visibility("default"))) int fast_clone(const char *src, const char *dst);

#endif
