// Keeps the foundation library non-empty while its parts arrive; remove once another source exists.
namespace orvane_common_placeholder {
int kLinked = 0;
}
