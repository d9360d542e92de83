#!/usr/bin/env python3
"""Dialect check of the statements the database layer sends.

Only Firebird runs here. The test suites write every statement the database layer sends, on
every road it has, to files of JSON lines (EIS_CAPTURA_SQL, tests/support/CapturaComandos.h),
one JSON array a line:

  ["text"]          sent to the test's Firebird database, written for the kind the program is
                    set to: the check has the converter (converte_dialetos) make of it the text
                    each other kind receives (ConverteSQL; a text of the Firebird dialect
                    becomes that dialect's text of the kind);
  ["KIND", "text"]  written for one kind only (KIND: ORACLE, SQLSERVER, DB2), as a module's
                    builder run with that kind set wrote it, or INTERBASE for Firebird DDL that
                    only the embedded database receives: the converter applies to it what the
                    database layer applies for that kind, and no other kind is checked for it.

Any file of that form can be fed to the check (the folder of captures is read whole): a text
that is ready for its kind as it stands is written ["KIND", "text"].

Each text a kind receives is checked:

- ORACLE and SQLSERVER: parsed by python3-sqlglot (10.6, Debian's) in that dialect (the few
  valid forms it cannot read, LACUNAS_PARSER, are made an equivalent it reads first);
- every kind: no form only Firebird accepts (FIRST/SKIP after SELECT, ROWS, RDB$ tables,
  GEN_ID, CURRENT_CONNECTION, EXECUTE BLOCK, UPDATE OR INSERT, CONTAINING, STARTING WITH);
- SQLSERVER: no "||" left, no correlation name on the table of an UPDATE or DELETE, and no
  SUBSTRING(a FROM 1 FOR 2) (SQL Server takes SUBSTRING(a, 1, 2));
- ORACLE and DB2: no TOP (SQL Server's row limit), no DATEADD (SQL Server's and Firebird's;
  Oracle and DB2 add months with ADD_MONTHS and days with "+"), no SUBSTRING (Oracle has
  only SUBSTR; DB2's SUBSTRING wants a string unit, which no text here gives) and no SQL
  Server CONVERT(type, value, style);
- ORACLE: no AS before the correlation name of a table or a derived table ("from T as Y"), and
  no comparison with '' (Oracle stores '' as NULL, so "C = ''" and "C <> ''" are true for no
  row, whatever the column);
- DB2, for which there is no parser: the rules above, no Oracle-only ROWNUM or DUAL, and, for a
  text derived from a Firebird one, the converter's own rule for DB2 (only the price columns are
  substituted, as for Oracle).

The parser admits forms the servers refuse: the rules above are the project's own for those it
is known to admit. A kind's own grammar is not checked beyond them.

A Firebird text the code gives some kinds in a form of their own is named in the table of
kind-specific statements (--tabela: a regular expression over the Firebird text, the kinds it is
not sent to, and why); those kinds are not checked for that derived text. A table row that
matches no captured statement fails the check, so the table says only what is true.

--fontes checks that no statement leaves outside the capture: every call that sends a statement
(a Qt query's prepare or exec with a text, the Firebird client's execute calls) must be in a file
of ENVIOS_REGISTRADOS, each of which reports its statements to the database layer's trace.

--regras checks the rules themselves on planted texts (a file of JSON lines: origin kind or "",
text, kind checked, the fault expected or "" for none).
"""

import argparse
import json
import pathlib
import re
import subprocess
import sys
import tempfile

import sqlglot
from sqlglot import exp

TIPOS = ("ORACLE", "SQLSERVER", "DB2")
DIALETO_SQLGLOT = {"ORACLE": "oracle", "SQLSERVER": "tsql"}

# Forms only Firebird accepts (matched on the text without its quoted literals and comments).
SO_FIREBIRD = [
    (re.compile(r"\bSELECT\s+(DISTINCT\s+)?(FIRST|SKIP)\s*(\d|\(|\?)", re.I), "FIRST/SKIP"),
    (re.compile(r"\bROWS\s+(\d+|\?)(\s+TO\s+(\d+|\?))?\s*$", re.I), "ROWS"),
    (re.compile(r"\bRDB\$", re.I), "tabela RDB$"),
    (re.compile(r"\bGEN_ID\s*\(", re.I), "GEN_ID"),
    (re.compile(r"\bCURRENT_(CONNECTION|TRANSACTION)\b", re.I), "CURRENT_CONNECTION"),
    (re.compile(r"\bEXECUTE\s+BLOCK\b", re.I), "EXECUTE BLOCK"),
    (re.compile(r"\bUPDATE\s+OR\s+INSERT\b", re.I), "UPDATE OR INSERT"),
    (re.compile(r"\bCONTAINING\b", re.I), "CONTAINING"),
    (re.compile(r"\bSTARTING\s+WITH\b", re.I), "STARTING WITH"),
]
TOP = (re.compile(r"\bSELECT\s+(DISTINCT\s+)?TOP\s*(\d|\()", re.I), "TOP")
DATEADD = (re.compile(r"\bDATEADD\s*\(", re.I), "DATEADD")
SUBSTRING_SEM_SUBSTR = (re.compile(r"\bSUBSTRING\s*\(", re.I), "SUBSTRING (SUBSTR)")
CONVERT_SQLSERVER = (re.compile(r"\bCONVERT\s*\(\s*(N?VARCHAR|N?CHAR|DATETIME|DATE|INT|NUMERIC|DECIMAL)\b", re.I),
                     "CONVERT(tipo, ...) do SQL Server")
SO_ORACLE = [(re.compile(r"\bROWNUM\b", re.I), "ROWNUM"), (re.compile(r"\bDUAL\b", re.I), "DUAL")]
LITERAL_OU_COMENTARIO = re.compile(r"'(?:[^']|'')*'|/\*.*?\*/|--[^\n]*", re.S)
# A comparison with the empty text, once every other literal became 'x'.
COMPARA_VAZIO = re.compile(r"(=|<>|!=|\^=)\s*''|''\s*(=|<>|!=|\^=)")
SUBSTRING = re.compile(r"\bSUBSTRING\s*\(", re.I)
# Forms a kind accepts that python3-sqlglot 10.6 cannot read, made an equivalent it reads before
# parsing (for the parser only: the rules see the text as it is).
LACUNAS_PARSER = {
    "ORACLE": [
        # A held row not waited for: the parser knows FOR UPDATE without NOWAIT only.
        (re.compile(r"\bFOR\s+UPDATE\s+NOWAIT\s*$", re.I), "FOR UPDATE"),
    ],
    "SQLSERVER": [
        # ROUND(x, n, 1) truncates: the parser knows ROUND with two arguments only.
        (re.compile(r"\bROUND\s*\(([^()]*),\s*(\d+)\s*,\s*1\s*\)", re.I), r"ROUND(\1, \2)"),
        # Style 126 (ISO 8601, the dialect's date-time literal): the parser raises on it.
        (re.compile(r"(\bCONVERT\s*\(\s*DATETIME\s*,\s*'[^']*'\s*,\s*)126\s*\)", re.I), r"\g<1>120)"),
    ],
}

# The files that send statements, each reporting them to the trace (TMonitorSQL::Registra, or
# the libraries' hook DefineRegistroComandosGeral01) right where it sends them.
ENVIOS_REGISTRADOS = {
    "db/SQLConnection.cpp": "ExecutaComandoQt and ExecuteDirect, the roads of the datasets and providers",
    "db/ComandoPreparado.cpp": "the statements kept prepared (TComandoPreparado)",
    "db/ComandoFirebird.cpp": "the Firebird client's own statements (TComandoFirebird, TEscritaApartada)",
    "db/CriaBanco.cpp": "the Firebird DDL of an embedded database (kind INTERBASE)",
    "db/demo/BancoDemo.cpp": "the documents of the demonstration database",
    "db/ObjetosPrograma.cpp": "the catalogue queries and the creation of the program's objects (AtualizaBanco)",
    "modules/geral/GeralConsultas.cpp": "the value of a published query",
    "platform/Geral01Contexto.cpp": "the companion libraries' statements (ExecutaGeral01)",
}
PASTAS_FONTES = ("app", "db", "fiscal", "modules", "platform", "ui", "updater")
# An event loop (the sources call theirs Laco) runs with exec() or exec(flags): no statement.
ENVIO = re.compile(r"(\.|->)prepare\s*\(|(?<!\bLaco)(\.|->)exec\s*\(\s*(?!\)|QEventLoop::)|\bisc_dsql_exec\w*\s*\(")


def sem_literais(texto):
    return LITERAL_OU_COMENTARIO.sub("''", texto)


def literais_marcados(texto):
    """The text with each literal but the empty one made 'x', comments removed."""
    return LITERAL_OU_COMENTARIO.sub(lambda m: m.group(0) if m.group(0) == "''" else
                                     ("'x'" if m.group(0).startswith("'") else " "), texto)


def le_tabela(caminho):
    """Rows of the kind-specific table: (line, regular expression, kinds, reason)."""
    linhas = []
    for numero, linha in enumerate(pathlib.Path(caminho).read_text(encoding="utf-8").splitlines(), 1):
        if not linha.strip() or linha.startswith("#"):
            continue
        partes = linha.split("\t")
        if len(partes) != 3:
            sys.exit(f"{caminho}:{numero}: three columns separated by tabs are expected")
        tipos = {t.strip() for t in partes[1].split(",")}
        if not tipos or not tipos <= set(TIPOS):
            sys.exit(f"{caminho}:{numero}: unknown kind in {partes[1]!r}")
        linhas.append((numero, re.compile(partes[0], re.S), tipos, partes[2].strip()))
    return linhas


def substring_com_from(limpo):
    """Whether a SUBSTRING call holds FROM at its own level (SUBSTRING(a FROM 1 FOR 2))."""
    for m in SUBSTRING.finditer(limpo):
        nivel = 1
        i = m.end()
        while i < len(limpo) and nivel:
            c = limpo[i]
            if c == "(":
                nivel += 1
            elif c == ")":
                nivel -= 1
            elif nivel == 1 and re.match(r"(?i)\bFROM\b", limpo[i:i + 5]) and not re.match(r"\w", limpo[i - 1]):
                return True
            i += 1
    return False


def erros_sqlserver(arvore):
    erros = []
    for no in arvore.find_all(exp.Update, exp.Delete):
        tabela = no.this
        if isinstance(tabela, exp.Table) and tabela.alias:
            erros.append(f"nome de correlação {tabela.alias} em {type(no).__name__.upper()}")
    return erros


def erros_oracle(arvore, limpo):
    """AS before the correlation name of a table or derived table."""
    apelidos_colunas = {a.alias.upper() for a in arvore.find_all(exp.Alias)}
    erros = []
    for no in arvore.find_all(exp.Table, exp.Subquery):
        apelido = no.alias
        if not apelido or not isinstance(no.parent, (exp.From, exp.Join)):
            continue
        if isinstance(no, exp.Table):
            padrao = rf"(?i)\b{re.escape(no.name)}\s+AS\s+{re.escape(apelido)}\b"
        elif apelido.upper() not in apelidos_colunas:
            padrao = rf"(?i)\)\s*AS\s+{re.escape(apelido)}\b"
        else:
            continue
        if re.search(padrao, limpo):
            erros.append(f"AS antes do nome de correlação {apelido} (o Oracle não aceita)")
    return erros


def confere(tipo, texto, so_precos=True):
    """The faults of the text a kind receives (empty when none)."""
    limpo = sem_literais(texto)
    regras = list(SO_FIREBIRD)
    if tipo != "SQLSERVER":
        regras += [TOP, DATEADD, SUBSTRING_SEM_SUBSTR, CONVERT_SQLSERVER]
    if tipo == "DB2":
        regras += SO_ORACLE
    erros = [f"forma {nome}" for padrao, nome in regras if padrao.search(limpo)]
    if tipo == "SQLSERVER":
        if "||" in limpo:
            erros.append("'||' onde o SQL Server usa '+'")
        if substring_com_from(limpo):
            erros.append("SUBSTRING(a FROM i FOR n) onde o SQL Server usa SUBSTRING(a, i, n)")
    if tipo == "ORACLE" and COMPARA_VAZIO.search(literais_marcados(texto)):
        erros.append("comparação com '' (no Oracle '' é NULL: nunca verdadeira)")
    if tipo == "DB2" and not so_precos:
        erros.append("o conversor mudou o texto do DB2 além da substituição de preços")
    if tipo in DIALETO_SQLGLOT:
        legivel = texto
        for padrao, troca in LACUNAS_PARSER.get(tipo, []):
            legivel = padrao.sub(troca, legivel)
        try:
            arvores = sqlglot.parse(legivel, read=DIALETO_SQLGLOT[tipo])
        except (sqlglot.errors.SqlglotError, ValueError) as e:
            erros.append("não analisável: " + str(e).splitlines()[0])
        else:
            for arvore in arvores:
                if arvore is None:
                    continue
                erros += erros_sqlserver(arvore) if tipo == "SQLSERVER" else erros_oracle(arvore, limpo)
    return erros


def converte(conversor, arquivos):
    saida = subprocess.run([conversor, *map(str, arquivos)], check=True, capture_output=True, text=True).stdout
    return [json.loads(linha) for linha in saida.splitlines() if linha.strip()]


def confere_fontes(raiz):
    """Calls that send a statement outside the files that report theirs."""
    falhas = []
    for pasta in PASTAS_FONTES:
        for arquivo in sorted((raiz / pasta).rglob("*")):
            if arquivo.suffix not in (".cpp", ".h"):
                continue
            relativo = arquivo.relative_to(raiz).as_posix()
            texto = arquivo.read_text(encoding="utf-8", errors="replace")
            envios = [n for n, linha in enumerate(texto.splitlines(), 1) if ENVIO.search(linha)]
            if not envios:
                continue
            if relativo not in ENVIOS_REGISTRADOS:
                falhas += [f"{relativo}:{n}: a statement is sent outside the capture" for n in envios]
            elif "Registra" not in texto and "fRegistra" not in texto:
                falhas.append(f"{relativo}: sends statements and reports none to the trace")
    return falhas


def confere_regras(conversor, caminho):
    """The rules on the planted texts: each expected fault found, nothing on the clean ones."""
    casos = [json.loads(l) for l in pathlib.Path(caminho).read_text(encoding="utf-8").splitlines() if l.strip()]
    with tempfile.TemporaryDirectory() as pasta:
        entrada = pathlib.Path(pasta) / "plantados.jsonl"
        entrada.write_text("".join(json.dumps([o, t] if o else [t]) + "\n" for o, t, _, _ in casos), encoding="utf-8")
        convertidos = {(c["origem"], c["INTERBASE"]): c for c in converte(conversor, [entrada])}
    falhas = 0
    for origem, texto, tipo, esperada in casos:
        c = convertidos[(origem, texto)]
        erros = confere(tipo, c[tipo], c.get("DB2_SO_PRECOS", True) or origem != "")
        achou = any(esperada.lower() in e.lower() for e in erros) if esperada else not erros
        if not achou:
            falhas += 1
            print(f"{tipo}: expected {esperada or 'no fault'!r}, got {erros}\n  {c[tipo]}\n")
    print(f"{len(casos)} planted texts; {falhas} wrong")
    return 1 if falhas else 0


def main():
    args = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    args.add_argument("--conversor", required=True, help="the converte_dialetos program")
    args.add_argument("--tabela", help="table of the kind-specific statements")
    args.add_argument("--fontes", help="the project's source folder: no statement leaves outside the capture")
    args.add_argument("--regras", help="planted texts: the rules themselves are checked")
    args.add_argument("pasta", nargs="?", help="folder of the captured statements (*.jsonl)")
    a = args.parse_args()
    if a.regras:
        return confere_regras(a.conversor, a.regras)
    if not a.pasta or not a.tabela:
        sys.exit("the folder of captures and --tabela are needed")

    arquivos = sorted(pathlib.Path(a.pasta).glob("*.jsonl"))
    if not arquivos:
        sys.exit(f"no captured statements in {a.pasta}: the suites did not run")
    comandos = converte(a.conversor, arquivos)
    if not comandos:
        sys.exit(f"the files of {a.pasta} hold no statement")
    tabela = le_tabela(a.tabela)
    usadas = set()
    falhas = 0
    proprios = 0
    so_firebird = 0
    conferidos = {t: 0 for t in TIPOS}
    do_tipo = {t: 0 for t in TIPOS}
    for c in comandos:
        excluidos = set()
        if not c["origem"]:
            for numero, padrao, tipos, _ in tabela:
                if padrao.search(c["INTERBASE"]):
                    usadas.add(numero)
                    excluidos |= tipos
            if excluidos:
                proprios += 1
        elif c["origem"] == "INTERBASE":
            so_firebird += 1
        else:
            do_tipo[c["origem"]] += 1
        for tipo in TIPOS:
            if tipo in excluidos or tipo not in c:
                continue
            conferidos[tipo] += 1
            erros = confere(tipo, c[tipo], c.get("DB2_SO_PRECOS", True) or bool(c["origem"]))
            if erros:
                falhas += 1
                print(f"{tipo}: {'; '.join(erros)}\n  {c[tipo]}\n")
    for numero, padrao, _, _ in tabela:
        if numero not in usadas:
            falhas += 1
            print(f"{a.tabela}:{numero}: the row matches no captured statement: {padrao.pattern}")
    if a.fontes:
        for falha in confere_fontes(pathlib.Path(a.fontes)):
            falhas += 1
            print(falha)
    print(f"{len(comandos)} distinct statements from {len(arquivos)} suites: {so_firebird} Firebird-only DDL;"
          f" {proprios} kind-specific by the table; written for one kind: "
          + ", ".join(f"{t} {do_tipo[t]}" for t in TIPOS) + "; checked: "
          + ", ".join(f"{t} {conferidos[t]}" for t in TIPOS) + f"; {falhas} faults")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
