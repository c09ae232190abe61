"""Tests of the _fastclone module: error numbers on the ordinary file system, real clones on a small btrfs
image where loop devices and mkfs.btrfs are available (else those tests are skipped)."""
import errno
import os
import shutil
import subprocess
import tempfile
import threading

import pytest

import _fastclone

lib = _fastclone.lib
ffi = _fastclone.ffi


@pytest.fixture
def plain_dir(tmp_path):
    return tmp_path


@pytest.fixture(scope="module")
def btrfs_dir():
    if os.geteuid() != 0 or not shutil.which("mkfs.btrfs"):
        pytest.skip("needs root and mkfs.btrfs")
    work = tempfile.mkdtemp(prefix="fastclone-")
    image = os.path.join(work, "volume.img")
    mount_point = os.path.join(work, "mnt")
    os.mkdir(mount_point)
    with open(image, "wb") as f:
        f.truncate(160 * 1024 * 1024)
    try:
        subprocess.run(["mkfs.btrfs", "-q", "-f", image], check=True, capture_output=True, timeout=60)
        subprocess.run(["mount", "-o", "loop", image, mount_point], check=True, capture_output=True, timeout=60)
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired) as error:
        shutil.rmtree(work, ignore_errors=True)
        pytest.skip(f"cannot mount a btrfs image here: {error}")
    try:
        yield mount_point
    finally:
        subprocess.run(["umount", mount_point], capture_output=True, timeout=60)
        shutil.rmtree(work, ignore_errors=True)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def test_clone_on_btrfs_makes_an_identical_independent_file(btrfs_dir):
    src = os.path.join(btrfs_dir, "source.bin")
    dst = os.path.join(btrfs_dir, "clone.bin")
    data = os.urandom(3 * 1024 * 1024 + 17)
    write(src, data)
    assert lib.fast_clone(src.encode(), dst.encode()) == 0
    assert read(dst) == data
    write(dst, b"changed")
    assert read(src) == data


def test_symbolic_link_is_cloned_as_the_link(btrfs_dir):
    target = os.path.join(btrfs_dir, "target.txt")
    write(target, b"x")
    link = os.path.join(btrfs_dir, "link")
    os.symlink("target.txt", link)
    dst = os.path.join(btrfs_dir, "link-clone")
    assert lib.fast_clone(link.encode(), dst.encode()) == 0
    assert os.path.islink(dst)
    assert os.readlink(dst) == "target.txt"


def test_threads_clone_at_the_same_time(btrfs_dir):
    src = os.path.join(btrfs_dir, "shared.bin")
    write(src, os.urandom(256 * 1024))
    results = []

    def clone(index):
        results.append(lib.fast_clone(src.encode(), os.path.join(btrfs_dir, f"copy{index}").encode()))

    threads = [threading.Thread(target=clone, args=(i,)) for i in range(8)]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join(timeout=30)
    assert results == [0] * 8


def test_existing_destination_answers_eexist_and_both_files_stay(plain_dir):
    src = plain_dir / "a"
    dst = plain_dir / "b"
    write(src, b"source")
    write(dst, b"destination")
    assert lib.fast_clone(bytes(src), bytes(dst)) == errno.EEXIST
    assert read(src) == b"source"
    assert read(dst) == b"destination"


@pytest.mark.parametrize(
    "case, expected",
    [
        ("missing-source", errno.ENOENT),
        ("unsupported-file-system", errno.EOPNOTSUPP),
    ],
)
def test_error_numbers_on_the_ordinary_file_system(plain_dir, case, expected):
    src = plain_dir / "src"
    dst = plain_dir / "dst"
    if case != "missing-source":
        write(src, b"data")
    result = lib.fast_clone(bytes(src), bytes(dst))
    if case == "unsupported-file-system" and result == 0:
        pytest.skip("this temporary folder is on a file system that can clone")
    assert result == expected
    assert ffi.errno == expected
    assert not dst.exists(), "a failed clone must not leave a destination behind"


def test_clone_across_file_systems_answers_exdev(btrfs_dir, plain_dir):
    src = plain_dir / "outside"
    write(src, b"data")
    dst = os.path.join(btrfs_dir, "inside")
    assert lib.fast_clone(bytes(src), dst.encode()) == errno.EXDEV
    assert not os.path.exists(dst)


@pytest.mark.parametrize("args", [(), (b"one",), (b"a", b"b", b"c")])
def test_wrong_argument_count_raises_type_error(args):
    with pytest.raises(TypeError):
        lib.fast_clone(*args)


def test_text_strings_are_rejected_before_any_call(plain_dir):
    dst = plain_dir / "never"
    with pytest.raises(TypeError):
        lib.fast_clone(str(plain_dir / "src"), str(dst))
    assert not dst.exists()
