#!/usr/bin/env python3
"""The layering check (cmake/check_layers.cmake) on small trees of its own: a clean tree
passes, and each rule's one planted violation fails the check naming the file, and nothing
else."""
import os
import pathlib
import subprocess
import sys
import tempfile
import unittest

import case_report

ROOT = pathlib.Path(__file__).resolve().parents[2]
CHECK = ROOT / "cmake" / "check_layers.cmake"
CMAKE = os.environ.get("VL_CMAKE", "cmake")
LAYERS = "app=5,ui=4,flow=3,install=2,host_link=2,support=1,vl-core=0"
PORTABLE = "flow"

# Every kind of include the rules allow.
CLEAN_TREE = {
    "vl-setup/app/start_win.cpp": '#include <windows.h>\n#include "ui/window_win.h"\n'
                                  '#include "flow/pages.h"\n#include "vl-core/names.h"\n',
    "vl-setup/ui/window_win.h": '#pragma once\n#include <windows.h>\n#include "flow/pages.h"\n',
    "vl-setup/flow/pages.h": '#pragma once\n#include <string>\n#include "install/job.h"\n',
    "vl-setup/flow/pages.cpp": '#include "flow/pages.h"\n#include "build_settings.h"\n'
                               '#include "support/text.h"\n',
    "vl-setup/install/job.h": '#pragma once\n#include "host_link/reply.h"\n'
                              '#include "support/text.h"\n',
    "vl-setup/install/job_win.cpp": '#include <windows.h>\n#include "install/job.h"\n',
    "vl-setup/host_link/reply.h": '#pragma once\n#include "install/job.h"\n',
    "vl-setup/support/text.h": '#pragma once\n#include "vl-core/names.h"\n',
    "vl-core/names.h": "#pragma once\n#include <string_view>\n",
    "vl-core/names.cpp": '#include "vl-core/names.h"\n',
}


class LayerCheck(unittest.TestCase):
    def run_check(self, planted):
        """(exit code, output) of the check on the clean tree with `planted` files added."""
        with tempfile.TemporaryDirectory(prefix="vl-layers.") as root:
            for rel, text in {**CLEAN_TREE, **planted}.items():
                path = pathlib.Path(root, rel)
                path.parent.mkdir(parents=True, exist_ok=True)
                path.write_text(text)
            stamp = pathlib.Path(root, "layers.checked")
            run = subprocess.run(
                [CMAKE, f"-DVL_ROOT={root}", f"-DVL_LAYERS={LAYERS}", f"-DVL_PORTABLE={PORTABLE}",
                 f"-DVL_STAMP={stamp}", "-P", str(CHECK)],
                capture_output=True, text=True)
            return run.returncode, run.stdout + run.stderr, stamp.exists()

    def test_a_clean_tree_passes(self):
        code, output, stamped = self.run_check({})
        self.assertEqual(code, 0, output)
        self.assertTrue(stamped, "the check wrote no stamp")

    def fails_naming(self, rel, text):
        code, output, stamped = self.run_check({rel: text})
        self.assertNotEqual(code, 0, f"passed\n{output}")
        self.assertFalse(stamped, "stamped")
        # One problem line, for the planted file: the clean files are never named.
        named = [line.strip() for line in output.splitlines()
                 if line.strip().startswith(("vl-setup/", "vl-core/"))]
        self.assertEqual(len(named), 1, output)
        self.assertTrue(named[0].startswith(f"{rel}: "), output)


# One planted violation per rule: (case name, file, text).
VIOLATIONS = [
    ("include_up_a_layer", "vl-setup/support/up.cpp", '#include "flow/pages.h"\n'),
    ("include_from_an_engine_to_the_top", "vl-setup/install/top.cpp",
     '#include "app/start_win.h"\n'),
    ("windows_file_in_the_portable_folder", "vl-setup/flow/clock_win.cpp",
     '#include "flow/pages.h"\n'),
    ("windows_header_file_in_the_portable_folder", "vl-setup/flow/clock_win.h",
     "#pragma once\n"),
    ("windows_header_of_a_lower_layer_in_the_portable_folder", "vl-setup/flow/clock.cpp",
     '#include "support/handles_win.h"\n'),
    ("windows_h_in_the_portable_folder", "vl-setup/flow/clock.cpp", "#include <windows.h>\n"),
    ("indented_include_up_a_layer", "vl-setup/flow/indented.cpp",
     '#ifdef X\n  #  include "ui/window_win.h"\n#endif\n'),
    ("indented_windows_h_in_the_portable_folder", "vl-setup/flow/indented2.cpp",
     "\t#include\t<windows.h>\n"),
    ("header_including_up", "vl-setup/install/reach.h",
     '#pragma once\n#include "ui/window_win.h"\n'),
    ("vl_core_including_up", "vl-core/up.h", '#pragma once\n#include "support/text.h"\n'),
]
for _name, _rel, _text in VIOLATIONS:
    setattr(LayerCheck, f"test_{_name}_fails_naming_the_file",
            lambda self, rel=_rel, text=_text: self.fails_naming(rel, text))


if __name__ == "__main__":
    case_report.main()
