"""What the source checks share: the checked tree's root, its product files and the report."""
import os
import sys


def root_from_arguments():
    """The tree named on the command line, else the checkout this script lies in."""
    return os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))


def source_files(root, folders, endings=(".h", ".cpp", ".c")):
    """Each source file under the folders, as a path relative to root, in a stable order."""
    for top in sorted(folders):
        for dirpath, dirnames, files in os.walk(os.path.join(root, top)):
            dirnames.sort()
            for name in sorted(files):
                if name.endswith(endings):
                    yield os.path.relpath(os.path.join(dirpath, name), root)


def check_each_file(folders, check_file, what):
    """The exit status of a check that reads each source file of the folders on its own:
    check_file(root, rel) gives a file's problems, which are reported as report does."""
    root = root_from_arguments()
    problems = []
    for rel in source_files(root, folders):
        problems += check_file(root, rel)
    return report(problems, what)


def report(problems, what):
    """Prints the problems, one a line; the exit status: 1 when there were any."""
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} {what}", file=sys.stderr)
        return 1
    return 0
