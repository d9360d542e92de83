#!/usr/bin/env python3
"""Dialect check of the statements the modules run.

Only Firebird runs here. The module suites write every statement they run to files of JSON
lines (EIS_CAPTURA_SQL, see tests/support/CapturaComandos.h); this script has the converter
(converte_dialetos) turn each distinct statement into the texts Oracle, SQL Server and DB2
receive, and checks them:

- ORACLE and SQLSERVER: the text is parsed by python3-sqlglot in that dialect;
- every kind: no form only Firebird accepts (FIRST/SKIP after SELECT, ROWS, RDB$ tables,
  GEN_ID, CURRENT_CONNECTION, EXECUTE BLOCK, UPDATE OR INSERT, CONTAINING, STARTING WITH);
- SQLSERVER: no "||" left and no correlation name on the table of an UPDATE or DELETE;
- ORACLE and DB2: no TOP (SQL Server's row limit);
- DB2, for which there is no parser: the converter's own rule for DB2 (the text is the
  Firebird text with only the price columns substituted, the same as Oracle receives), plus
  the rules above and no Oracle-only ROWNUM or DUAL.

A statement the code gives each kind in its own form is named in the table of kind-specific
statements (--tabela: a regular expression over the Firebird text, the kinds it is not sent to,
and why); those kinds are not checked for it. A table row that matches no captured statement
fails the check, so the table says only what is true.
"""

import argparse
import json
import pathlib
import re
import subprocess
import sys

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
SO_ORACLE = [(re.compile(r"\bROWNUM\b", re.I), "ROWNUM"), (re.compile(r"\bDUAL\b", re.I), "DUAL")]
LITERAL_OU_COMENTARIO = re.compile(r"'(?:[^']|'')*'|/\*.*?\*/|--[^\n]*", re.S)


def sem_literais(texto):
    return LITERAL_OU_COMENTARIO.sub("''", texto)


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


def erros_sqlserver(arvore):
    erros = []
    for no in arvore.find_all(exp.Update, exp.Delete):
        tabela = no.this
        if isinstance(tabela, exp.Table) and tabela.alias:
            erros.append(f"nome de correlação {tabela.alias} em {type(no).__name__.upper()}")
    return erros


def confere(tipo, texto, so_precos):
    """The faults of the text a kind receives (empty when none)."""
    limpo = sem_literais(texto)
    regras = list(SO_FIREBIRD)
    if tipo != "SQLSERVER":
        regras.append(TOP)
    if tipo == "DB2":
        regras += SO_ORACLE
    erros = [f"forma {nome}" for padrao, nome in regras if padrao.search(limpo)]
    if tipo == "SQLSERVER" and "||" in limpo:
        erros.append("'||' onde o SQL Server usa '+'")
    if tipo == "DB2" and not so_precos:
        erros.append("o conversor mudou o texto do DB2 além da substituição de preços")
    if tipo in DIALETO_SQLGLOT:
        try:
            arvores = sqlglot.parse(texto, read=DIALETO_SQLGLOT[tipo])
        except sqlglot.errors.SqlglotError as e:
            erros.append("não analisável: " + str(e).splitlines()[0])
        else:
            if tipo == "SQLSERVER":
                for arvore in arvores:
                    if arvore is not None:
                        erros += erros_sqlserver(arvore)
    return erros


def main():
    args = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    args.add_argument("--conversor", required=True, help="the converte_dialetos program")
    args.add_argument("--tabela", required=True, help="table of the kind-specific statements")
    args.add_argument("pasta", help="folder of the captured statements (*.jsonl)")
    a = args.parse_args()

    arquivos = sorted(pathlib.Path(a.pasta).glob("*.jsonl"))
    if not arquivos:
        sys.exit(f"no captured statements in {a.pasta}: the module suites did not run")
    saida = subprocess.run([a.conversor, *map(str, arquivos)], check=True, capture_output=True, text=True).stdout
    comandos = [json.loads(linha) for linha in saida.splitlines() if linha.strip()]
    if not comandos:
        sys.exit(f"the files of {a.pasta} hold no statement")
    tabela = le_tabela(a.tabela)
    usadas = set()
    falhas = 0
    proprios = 0
    for c in comandos:
        excluidos = set()
        for numero, padrao, tipos, _ in tabela:
            if padrao.search(c["INTERBASE"]):
                usadas.add(numero)
                excluidos |= tipos
        if excluidos:
            proprios += 1
        for tipo in TIPOS:
            if tipo in excluidos:
                continue
            erros = confere(tipo, c[tipo], c["DB2_SO_PRECOS"])
            if erros:
                falhas += 1
                print(f"{tipo}: {'; '.join(erros)}\n  {c[tipo]}\n")
    for numero, padrao, _, _ in tabela:
        if numero not in usadas:
            falhas += 1
            print(f"{a.tabela}:{numero}: the row matches no captured statement: {padrao.pattern}")
    print(f"{len(comandos)} distinct statements from {len(arquivos)} suites; {proprios} kind-specific by the table;"
          f" {falhas} faults")
    return 1 if falhas else 0


if __name__ == "__main__":
    sys.exit(main())
