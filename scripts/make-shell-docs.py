#!/usr/bin/env python3
"""Writes the manual page velmora(1) and the bash completion of the offline tool.

    make-shell-docs.py VELMORA OUTDIR      writes OUTDIR/velmora.1 and OUTDIR/velmora.bash
    make-shell-docs.py VELMORA --check FILE...
                                           fails if a command or option of the tool is missing
                                           from any FILE

Both are made from what the built tool itself prints (velmora --help, velmora COMMAND --help and
velmora params), the text its option and parameter tables produce, so they cannot drift from
--help: each command with its usage, description and options, every parameter ID with its range,
default and choice values.
"""
import os
import re
import subprocess
import sys

OPTION_LINE = re.compile(r"^  (-[-\w]+)((?: [A-Z][\w.=]*)*)\s{2,}(.*)$")
COMMAND_LINE = re.compile(r"^  ([a-z][\w-]*)((?: [A-Z][\w.]*)*)\s{2,}(.*)$")


def run(tool, *args):
    done = subprocess.run([tool, *args], capture_output=True, text=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{tool} {' '.join(args)} failed ({done.returncode}): {done.stderr}")
    return done.stdout


def sections(text):
    """Splits help text into (heading, lines): the lines before the first 'Heading:' line come
    under the heading ''."""
    result = [("", [])]
    for line in text.splitlines():
        match = re.match(r"^([A-Z][\w ]*):$", line)
        if match:
            result.append((match.group(1), []))
        else:
            result[-1][1].append(line)
    return result


def entries(lines, pattern):
    """Table entries of a help section: (name, argument, description), continuation lines
    (indented further) joined to their entry. Lines after the table are returned apart."""
    table, rest = [], []
    for line in lines:
        match = pattern.match(line)
        if match and not rest:
            table.append([match.group(1), match.group(2).strip(), match.group(3).strip()])
        elif table and not rest and line.startswith("    ") and line.strip():
            table[-1][2] += " " + line.strip()
        elif line.strip() or rest:
            rest.append(line)
    return table, rest


def read_tool(tool):
    top = run(tool, "--help")
    parts = dict(sections(top))
    commands, _ = entries(parts.get("Commands", []), COMMAND_LINE)
    global_options, _ = entries(parts.get("Options", []), OPTION_LINE)
    intro = [l for l in parts[""] if l.strip() and not l.startswith("Usage:")]
    exit_status = next((l for l in top.splitlines() if l.startswith("Exit status:")), "")
    described = []
    for name, _, summary in commands:
        text = run(tool, name, "--help")
        usage, description, options, after = [], [], [], []
        for heading, lines in sections(text):
            if heading == "":
                in_usage = False
                for line in lines:
                    in_usage = line.startswith("Usage:") or (in_usage and line.startswith("       "))
                    if in_usage:
                        usage.append(line.replace("Usage:", "").strip())
                    elif line.strip() or description:
                        description.append(line)
            elif heading == "Options":
                options, rest = entries(lines, OPTION_LINE)
                after += [l for l in rest if not l.startswith("Exit status:")]
            else:
                after += [heading + ":"] + [l for l in lines if not l.startswith("Exit status:")]
        described.append({"name": name, "summary": summary, "usage": usage,
                          "description": "\n".join(description).strip(), "options": options,
                          "after": "\n".join(after).strip()})
    return {"version": run(tool, "--version").split()[-1], "intro": " ".join(intro),
            "commands": described, "global_options": global_options,
            "exit_status": exit_status, "params": read_params(run(tool, "params"))}


def read_params(text):
    lines = text.splitlines()
    header = lines[0]
    columns = [header.index(h) for h in ("ID", "Name", "Range", "Default")]
    params = []
    for line in lines[1:]:
        if not line.strip():
            continue
        cut = [line[a:b].strip() for a, b in zip(columns, columns[1:] + [len(line)])]
        default, _, choices = cut[3].partition("choices:")
        values = []
        if choices:
            values = [c.split("=", 1)[1].strip() for c in choices.split(",")]
        elif cut[2].startswith("switch"):
            values = ["on", "off"]
        params.append({"id": cut[0], "name": cut[1], "range": cut[2],
                       "default": default.strip(), "choices": choices.strip(), "values": values})
    return params


def roff(text):
    text = text.replace("\\", "\\e").replace("-", "\\-")
    return "\n".join(("\\&" + l if l.startswith((".", "'")) else l) for l in text.splitlines())


def man_page(tool):
    lines = [
        f'.TH VELMORA 1 "" "Velmora {tool["version"]}" "User Commands"',
        ".SH NAME",
        "velmora \\- run the Velmora guitar and bass DI prep plug-in offline",
        ".SH SYNOPSIS",
    ]
    for command in tool["commands"]:
        for usage in command["usage"]:
            lines += [".br", roff(usage)]
    lines += [".br", "velmora \\-\\-help | \\-\\-version", ".SH DESCRIPTION", roff(tool["intro"]),
              ".SH COMMANDS"]
    for command in tool["commands"]:
        lines += [f".SS {command['name']}", roff(command["summary"])]
        for paragraph in command["description"].split("\n\n"):
            # A paragraph with indented lines is a table: kept as the help lays it out.
            if any(l.startswith(" ") for l in paragraph.splitlines()):
                lines += [".PP", ".nf", roff(paragraph), ".fi"]
            else:
                lines += [".PP", roff(paragraph)]
        if command["options"]:
            lines += [".PP", "Options:"]
            for option, argument, description in command["options"]:
                head = f"\\fB{roff(option)}\\fR" + (f" \\fI{roff(argument)}\\fR" if argument else "")
                lines += [".TP", head, roff(description)]
        if command["after"]:
            lines += [".PP", ".nf", roff(command["after"]), ".fi"]
    lines += [".SH OPTIONS"]
    for option, argument, description in tool["global_options"]:
        lines += [".TP", f"\\fB{roff(option)}\\fR" + (f" \\fI{argument}\\fR" if argument else ""),
                  roff(description)]
    lines += [".SH PARAMETERS",
              "The parameters that \\fBvelmora process \\-\\-set\\fR \\fIID\\fR=\\fIVALUE\\fR takes:"]
    for p in tool["params"]:
        detail = f"{p['name']}: {p['range']}, default {p['default']}"
        if p["choices"]:
            detail += f"; choices {p['choices']}"
        lines += [".TP", f"\\fB{p['id']}\\fR", roff(detail)]
    lines += [".SH EXIT STATUS", roff(tool["exit_status"].replace("Exit status: ", "")),
              ".SH SEE ALSO", ".BR velmora\\-standalone (1)", ""]
    return "\n".join(lines)


def bash_words(words):
    return " ".join(words)


def completion(tool):
    cases = []
    for command in tool["commands"]:
        flags = [o for o, _, _ in command["options"]]
        cases.append(f'        {command["name"]}) options="{bash_words(flags)}" ;;')
    takes_file = sorted({o for c in tool["commands"] for o, a, _ in c["options"]
                         if a in ("FILE", "OUT", "OUT.wav")})
    takes_folder = sorted({o for c in tool["commands"] for o, a, _ in c["options"] if a == "DIR"})
    takes_value = sorted({o for c in tool["commands"] for o, a, _ in c["options"]
                          if a and o not in takes_file and o not in takes_folder and o != "--set"})
    values = []
    for p in tool["params"]:
        quoted = " ".join("'" + v.replace("'", "'\\''") + "'" for v in p["values"])
        values.append(f"        {p['id']}) values=({quoted}) ;;")
    ids = bash_words(p["id"] for p in tool["params"])
    return f"""# bash completion for velmora {tool['version']}: commands, options, parameter IDs and
# choice values. Made from the tool's own help by make-shell-docs.py; do not edit.

_velmora()
{{
    local cur prev words cword
    _init_completion -n = || return

    local commands="{bash_words(c['name'] for c in tool['commands'])}"
    local command="" i
    for ((i = 1; i < cword; i++)); do
        case "${{words[i]}}" in
            -*) ;;
            *) command="${{words[i]}}"; break ;;
        esac
    done

    if [[ -z "$command" ]]; then
        COMPREPLY=($(compgen -W "$commands {bash_words(o for o, _, _ in tool['global_options'])}" -- "$cur"))
        return
    fi

    case "$prev" in
        {'|'.join(takes_file) or '--none'}) _filedir; return ;;
        {'|'.join(takes_folder) or '--none'}) _filedir -d; return ;;
        {'|'.join(takes_value) or '--none'}) return ;;
        --set)
            if [[ "$cur" == *=* ]]; then
                local id="${{cur%%=*}}" value="${{cur#*=}}" values=() v
                case "$id" in
{chr(10).join(values)}
                esac
                COMPREPLY=()
                for v in "${{values[@]}}"; do
                    [[ "$v" == "$value"* ]] && COMPREPLY+=("$(printf '%q' "$v")")
                done
            else
                compopt -o nospace
                COMPREPLY=($(compgen -S = -W "{ids}" -- "$cur"))
            fi
            return ;;
    esac

    local options=""
    case "$command" in
{chr(10).join(cases)}
    esac
    if [[ "$cur" == -* ]]; then
        COMPREPLY=($(compgen -W "$options" -- "$cur"))
    else
        _filedir
    fi
}} &&
    complete -F _velmora velmora
"""


def check(tool, files):
    """Every command, every option a command's help names and every parameter ID must appear in
    each file; the names are found in the help text on their own, not through the tables the
    generator reads, so that a line it failed to read shows up here."""
    top = run(tool, "--help")
    commands = re.findall(r"^  ([a-z][\w-]*)\s", top.split("Commands:")[1].split("Options:")[0], re.M)
    wanted = set(commands) | set(re.findall(r"(?<![\w-])--[a-z][\w-]*", top))
    for command in commands:
        wanted |= set(re.findall(r"(?<![\w-])--[a-z][\w-]*", run(tool, command, "--help")))
    wanted |= {p["id"] for p in read_params(run(tool, "params"))}
    failed = False
    for path in files:
        with open(path, encoding="utf-8") as f:
            text = re.sub(r"\\f[BIRP]", " ", f.read().replace("\\-", "-"))
        missing = sorted(w for w in wanted if not re.search(r"(?<![\w-])" + re.escape(w) + r"(?![\w-])", text))
        if missing:
            print(f"{path}: missing {', '.join(missing)}", file=sys.stderr)
            failed = True
    return 1 if failed else 0


def main():
    if len(sys.argv) >= 4 and sys.argv[2] == "--check":
        sys.exit(check(sys.argv[1], sys.argv[3:]))
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    tool = read_tool(sys.argv[1])
    os.makedirs(sys.argv[2], exist_ok=True)
    for name, text in (("velmora.1", man_page(tool)), ("velmora.bash", completion(tool))):
        with open(os.path.join(sys.argv[2], name), "w", encoding="utf-8") as f:
            f.write(text)


if __name__ == "__main__":
    main()
