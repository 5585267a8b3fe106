"""Runs a source check on small trees: a clean one must pass, each planted fault must be reported."""
import os
import subprocess
import sys
import tempfile


def run_check(check, tree):
    """The check's result on a tree of {relative path: text} written to a temporary folder."""
    with tempfile.TemporaryDirectory() as root:
        for rel, text in tree.items():
            path = os.path.join(root, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        return subprocess.run([sys.executable, check, root], capture_output=True, text=True)


def expect_faults_found(check, clean, planted):
    """Exit status for the test: 0 when the clean tree passes and every (path, text, reason)
    planted into it is reported with its path and reason."""
    failures = []
    result = run_check(check, clean)
    if result.returncode != 0:
        failures.append(f"clean tree refused:\n{result.stdout}")
    for rel, text, why in planted:
        result = run_check(check, {**clean, rel: text})
        if result.returncode != 1 or why not in result.stdout or rel not in result.stdout:
            failures.append(f"{rel} ({why}) not reported: exit {result.returncode}\n{result.stdout}{result.stderr}")
    for failure in failures:
        print(failure)
    return 1 if failures else 0
