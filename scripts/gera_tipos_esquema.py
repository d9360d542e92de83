#!/usr/bin/env python3
"""Writes fiscal/writer/TiposEsquemaNFe.cpp: for each NF-e layout the writers write (4.00, 3.10,
2.00), the element tree below infNFe, the content model of every complex type in it and the simple
type of every element and attribute, taken from the published schemas in tests/fixtures/schemas.

A simple type becomes its length bounds (in characters) and one automaton over the UTF-8 bytes of
the value that accepts exactly the texts its other facets accept: the patterns of each derivation
step (any pattern of a step, every step), its enumeration and the lexical form of its built-in
base. The automata are deterministic and minimal, so the writer checks a value in one pass over
its bytes.

A content model (its sequences, choices and occurrence bounds, groups nested in any depth) becomes
one minimal deterministic automaton over the type's children and the end of the element; a child
that its particle alone lets repeat (maxOccurs above 1, in no repeated group) is looped in the
automaton and counted by the writer against its maxOccurs, so that det's 990 take no 990 states.
An identity constraint (the items' nItem, the days' dia) becomes the attribute whose values the
children of the type's element must not repeat; the attributes a type requires, a mask over its
list.

Run: python3 scripts/gera_tipos_esquema.py. With --confere it writes nothing and fails when the
committed table differs from what the schemas give or when an automaton disagrees with Python's
regular expressions on texts (or sequences of children) made from it (a test runs it so).
"""

import collections
import os
import sys
import xml.etree.ElementTree as ET

XS = '{http://www.w3.org/2001/XMLSchema}'
RAIZ = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..')
PASTA_ESQUEMAS = os.path.join(RAIZ, 'tests', 'fixtures', 'schemas')
SAIDA = os.path.join(RAIZ, 'fiscal', 'writer', 'TiposEsquemaNFe.cpp')

# Layout, folder of its schemas, main file. The 4.00 writer writes the groups of the
# consumption-tax reform, so its table comes from the reform's edition of the 4.00 schemas, whose
# types admit every value the earlier edition admits (and a few more: alphanumeric CNPJ and access
# keys, the reform's purposes and codes).
LEIAUTES = [
    ('400', 'nfe-4.00-reform', 'leiauteNFe_v4.00.xsd'),
    ('310', 'nfe-3.10', 'leiauteNFe_v3.10.xsd'),
    ('200', 'nfe-2.00', 'leiauteNFe_v2.00.xsd'),
]


def local(nome):
    return nome.split(':', 1)[1] if ':' in nome else nome


def builtin(nome):
    return nome.startswith('xs:')


# --- XSD regular expressions ----------------------------------------------------------------

MAX_CP = 0x10FFFF


def normaliza(intervalos):
    """Sorted, merged code point ranges without the surrogates."""
    saida = []
    for lo, hi in sorted(intervalos):
        partes = [(lo, hi)]
        if lo <= 0xDFFF and hi >= 0xD800:
            partes = [(lo, 0xD7FF), (0xE000, hi)]
        for a, b in partes:
            if a > b:
                continue
            if saida and a <= saida[-1][1] + 1:
                saida[-1] = (saida[-1][0], max(saida[-1][1], b))
            else:
                saida.append((a, b))
    return saida


def complemento(intervalos):
    saida, inicio = [], 0
    for lo, hi in normaliza(intervalos):
        if lo > inicio:
            saida.append((inicio, lo - 1))
        inicio = hi + 1
    if inicio <= MAX_CP:
        saida.append((inicio, MAX_CP))
    return normaliza(saida)


# \d of the schemas is any Unicode decimal digit; here it is read as the ASCII digits, whose
# automata are a tenth of the size. The elements whose patterns use it are dates, written from
# numbers, and the codes CST, cClassTrib and cCredPres: a code with digits of another script is
# refused although the schema admits it.
DIGITOS = [(0x30, 0x39)]
ESPACOS = [(0x20, 0x20), (0x9, 0x9), (0xA, 0xA), (0xD, 0xD)]
ESCAPES_SIMPLES = {'n': 0xA, 'r': 0xD, 't': 0x9}
ESCAPAVEIS = set('\\|.-^?*+{}()[]')


class Expressao:
    """Parser of the schemas' regular expressions into a tree: ('alt', [..]), ('seq', [..]),
    ('rep', no, min, max or None), ('set', ranges)."""

    def __init__(self, texto):
        self.t, self.i = texto, 0

    def erro(self, motivo):
        raise ValueError('%s em %r, posição %d' % (motivo, self.t, self.i))

    def arvore(self):
        no = self.alternativa()
        if self.i != len(self.t):
            self.erro('texto que sobra')
        return no

    def alternativa(self):
        ramos = [self.ramo()]
        while self.i < len(self.t) and self.t[self.i] == '|':
            self.i += 1
            ramos.append(self.ramo())
        return ('alt', ramos)

    def ramo(self):
        pecas = []
        while self.i < len(self.t) and self.t[self.i] not in '|)':
            pecas.append(self.peca())
        return ('seq', pecas)

    def peca(self):
        atomo = self.atomo()
        if self.i >= len(self.t):
            return atomo
        c = self.t[self.i]
        if c == '?':
            self.i += 1
            return ('rep', atomo, 0, 1)
        if c == '*':
            self.i += 1
            return ('rep', atomo, 0, None)
        if c == '+':
            self.i += 1
            return ('rep', atomo, 1, None)
        if c == '{':
            fim = self.t.index('}', self.i)
            corpo = self.t[self.i + 1:fim]
            self.i = fim + 1
            if ',' in corpo:
                a, b = corpo.split(',', 1)
                return ('rep', atomo, int(a), int(b) if b else None)
            return ('rep', atomo, int(corpo), int(corpo))
        return atomo

    def atomo(self):
        c = self.t[self.i]
        if c == '(':
            self.i += 1
            no = self.alternativa()
            if self.i >= len(self.t) or self.t[self.i] != ')':
                self.erro('grupo sem fim')
            self.i += 1
            return no
        if c == '[':
            return ('set', self.classe())
        if c == '.':
            self.i += 1
            return ('set', complemento([(0xA, 0xA), (0xD, 0xD)]))
        if c == '\\':
            return ('set', self.escape())
        if c in '?*+{}])':
            self.erro('caractere fora de lugar')
        self.i += 1
        return ('set', [(ord(c), ord(c))])

    def escape(self):
        self.i += 1
        c = self.t[self.i]
        self.i += 1
        if c in ESCAPAVEIS:
            return [(ord(c), ord(c))]
        if c in ESCAPES_SIMPLES:
            return [(ESCAPES_SIMPLES[c],) * 2]
        if c == 'd':
            return list(DIGITOS)
        if c == 'D':
            return complemento(DIGITOS)
        if c == 's':
            return list(ESPACOS)
        if c == 'S':
            return complemento(ESPACOS)
        self.erro('escape não tratado \\' + c)

    def caractere_da_classe(self):
        c = self.t[self.i]
        if c == '\\':
            return self.escape()
        if c == '[':
            self.erro('subtração de classes não tratada')
        self.i += 1
        return [(ord(c), ord(c))]

    def classe(self):
        self.i += 1
        negada = self.t[self.i] == '^'
        if negada:
            self.i += 1
        intervalos, primeiro = [], True
        while self.t[self.i] != ']' or primeiro:
            primeiro = False
            if self.t[self.i] == '-' and self.t[self.i + 1] == '[':
                self.erro('subtração de classes não tratada')
            inicio = self.caractere_da_classe()
            if (self.t[self.i] == '-' and self.t[self.i + 1] != ']' and len(inicio) == 1
                    and inicio[0][0] == inicio[0][1]):
                self.i += 1
                fim = self.caractere_da_classe()
                intervalos.append((inicio[0][0], fim[0][1]))
            else:
                intervalos.extend(inicio)
        self.i += 1
        return complemento(intervalos) if negada else normaliza(intervalos)


def literal(texto):
    return ('seq', [('set', [(ord(c), ord(c))]) for c in texto])


# --- Code point ranges as UTF-8 byte sequences -----------------------------------------------

def utf8(cp):
    return list(chr(cp).encode('utf-8'))


def sequencias_utf8(lo, hi):
    """Byte range sequences that encode exactly the code points lo..hi."""
    saida, pilha = [], [(lo, hi)]
    while pilha:
        a, b = pilha.pop()
        partiu = False
        for maximo in (0x7F, 0x7FF, 0xFFFF):
            if a <= maximo < b:
                pilha.append((maximo + 1, b))
                pilha.append((a, maximo))
                partiu = True
                break
        if partiu:
            continue
        for n in range(1, 4):
            m = (1 << (6 * n)) - 1
            if (a & ~m) != (b & ~m):
                if a & m:
                    pilha.append(((a | m) + 1, b))
                    pilha.append((a, a | m))
                    partiu = True
                    break
                if (b & m) != m:
                    pilha.append((b & ~m, b))
                    pilha.append((a, (b & ~m) - 1))
                    partiu = True
                    break
        if partiu:
            continue
        saida.append(list(zip(utf8(a), utf8(b))))
    return saida


# --- Automata ---------------------------------------------------------------------------------

class NFA:
    def __init__(self):
        self.arcos, self.vazios = [], []

    def estado(self):
        self.arcos.append([])
        self.vazios.append([])
        return len(self.arcos) - 1

    def constroi(self, no):
        """Start and end states of the fragment of the tree."""
        tipo = no[0]
        if tipo == 'set':
            e, s = self.estado(), self.estado()
            for lo, hi in no[1]:
                for seq in sequencias_utf8(lo, hi):
                    atual = e
                    for k, (blo, bhi) in enumerate(seq):
                        prox = s if k == len(seq) - 1 else self.estado()
                        self.arcos[atual].append((blo, bhi, prox))
                        atual = prox
            return e, s
        if tipo == 'seq':
            e = s = self.estado()
            for filho in no[1]:
                fe, fs = self.constroi(filho)
                self.vazios[s].append(fe)
                s = fs
            return e, s
        if tipo == 'alt':
            e, s = self.estado(), self.estado()
            for filho in no[1]:
                fe, fs = self.constroi(filho)
                self.vazios[e].append(fe)
                self.vazios[fs].append(s)
            return e, s
        _, filho, minimo, maximo = no
        e = s = self.estado()
        for _ in range(minimo):
            fe, fs = self.constroi(filho)
            self.vazios[s].append(fe)
            s = fs
        if maximo is None:
            fe, fs = self.constroi(filho)
            self.vazios[s].append(fe)
            self.vazios[fs].append(fe)
            fim = self.estado()
            self.vazios[s].append(fim)
            self.vazios[fs].append(fim)
            return e, fim
        fim = self.estado()
        self.vazios[s].append(fim)
        for _ in range(maximo - minimo):
            fe, fs = self.constroi(filho)
            self.vazios[s].append(fe)
            self.vazios[fs].append(fim)
            s = fs
        return e, fim

    def fecho(self, estados):
        pilha, visto = list(estados), set(estados)
        while pilha:
            for p in self.vazios[pilha.pop()]:
                if p not in visto:
                    visto.add(p)
                    pilha.append(p)
        return frozenset(visto)


class DFA:
    """Complete automaton over bytes: trans[state][byte], start state 0."""

    def __init__(self, trans, finais):
        self.trans, self.finais = trans, finais

    @staticmethod
    def de_arvore(no):
        nfa = NFA()
        e, s = nfa.constroi(no)
        inicio = nfa.fecho([e])
        indices, conjuntos, trans, finais = {inicio: 0}, [inicio], [], []
        k = 0
        while k < len(conjuntos):
            conjunto = conjuntos[k]
            destinos = [set() for _ in range(256)]
            for q in conjunto:
                for lo, hi, p in nfa.arcos[q]:
                    for b in range(lo, hi + 1):
                        destinos[b].add(p)
            linha, fechos = [], {}
            for b in range(256):
                chave = frozenset(destinos[b])
                if chave not in fechos:
                    fechos[chave] = nfa.fecho(chave)
                alvo = fechos[chave]
                if alvo not in indices:
                    indices[alvo] = len(conjuntos)
                    conjuntos.append(alvo)
                linha.append(indices[alvo])
            trans.append(linha)
            finais.append(s in conjunto)
            k += 1
        return DFA(trans, finais).minimo()

    def intersecao(self, outro):
        indices, pares, trans, finais = {(0, 0): 0}, [(0, 0)], [], []
        k = 0
        while k < len(pares):
            a, b = pares[k]
            linha = []
            for byte in range(256):
                par = (self.trans[a][byte], outro.trans[b][byte])
                if par not in indices:
                    indices[par] = len(pares)
                    pares.append(par)
                linha.append(indices[par])
            trans.append(linha)
            finais.append(self.finais[a] and outro.finais[b])
            k += 1
        return DFA(trans, finais).minimo()

    def minimo(self):
        """Minimal automaton (Moore's refinement), states numbered in order of discovery."""
        classe = [1 if f else 0 for f in self.finais]
        while True:
            assinaturas = {}
            nova = []
            for q, linha in enumerate(self.trans):
                chave = (classe[q], tuple(map(classe.__getitem__, linha)))
                nova.append(assinaturas.setdefault(chave, len(assinaturas)))
            if len(assinaturas) == len(set(classe)):
                break
            classe = nova
        ordem, fila = {classe[0]: 0}, [0]
        representantes = [0]
        k = 0
        while k < len(fila):
            q = fila[k]
            for p in self.trans[q]:
                if classe[p] not in ordem:
                    ordem[classe[p]] = len(ordem)
                    fila.append(p)
                    representantes.append(p)
            k += 1
        trans = [[ordem[classe[p]] for p in self.trans[q]] for q in representantes]
        finais = [self.finais[q] for q in representantes]
        return DFA(trans, finais)

    def morto(self):
        for q, linha in enumerate(self.trans):
            if not self.finais[q] and all(p == q for p in linha):
                return q
        return 0xFFFF

    def classes(self):
        """Byte classes (bytes with the same column) and the table over them."""
        colunas = {}
        mapa = []
        for b in range(256):
            coluna = tuple(linha[b] for linha in self.trans)
            mapa.append(colunas.setdefault(coluna, len(colunas)))
        ncl = len(colunas)
        tabela = [[0] * ncl for _ in self.trans]
        for coluna, c in colunas.items():
            for q, p in enumerate(coluna):
                tabela[q][c] = p
        return mapa, tabela

    def chave(self):
        return (tuple(tuple(linha) for linha in self.trans), tuple(self.finais))


# --- Built-in bases ---------------------------------------------------------------------------

FUSO = '(Z|[+\\-]((0[0-9]|1[0-3]):[0-5][0-9]|14:00))?'
ANO = '-?([1-9][0-9]{3,}|0[0-9]{2}[1-9]|0[0-9][1-9][0-9]|0[1-9][0-9]{2})'
LEXICOS = {
    # xs:string and xs:ID: every pattern of the layouts that derives from xs:ID is an NCName
    'xs:string': None,
    'xs:ID': None,
    'xs:gYearMonth': ANO + '-(0[1-9]|1[0-2])' + FUSO,
    'xs:dateTime': ANO + '-(0[1-9]|1[0-2])-(0[1-9]|[12][0-9]|3[01])T(([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]'
                   '(\\.[0-9]+)?|24:00:00(\\.0+)?)' + FUSO,
    'xs:base64Binary': '(([A-Za-z0-9+/] ?){4})*(([A-Za-z0-9+/] ?){3}[A-Za-z0-9+/]|([A-Za-z0-9+/] ?){2}'
                       '[AEIMQUYcgkosw048] ?=|[A-Za-z0-9+/] ?[AQgw] ?= ?=)?',
}


def base64_de_tamanho(octetos):
    """xs:base64Binary texts of exactly `octetos` octets (the length of that type)."""
    quartetos, resto = divmod(octetos, 3)
    b64 = '[A-Za-z0-9+/] ?'
    if resto == 0:
        return '(%s){%d}(%s){3}[A-Za-z0-9+/]' % (b64, 4 * quartetos - 4, b64) if quartetos else ''
    if resto == 1:
        return '(%s){%d}%s[AQgw] ?= ?=' % (b64, 4 * quartetos, b64)
    return '(%s){%d}(%s){2}[AEIMQUYcgkosw048] ?=' % (b64, 4 * quartetos, b64)


def maior_ou_igual(n, largura):
    """Expression of the numbers of `largura` digits (leading zeros allowed) not below n."""
    s = str(n).zfill(largura)
    ramos = [s]
    for k in range(largura):
        d = int(s[k])
        if d < 9:
            ramos.append(s[:k] + '[%d-9]' % (d + 1) + '[0-9]' * (largura - k - 1))
    return '(' + '|'.join(ramos) + ')'


def minimo_ano_mes(valor):
    """xs:gYearMonth values from `valor` ("YYYY-MM") on, without a zone: the layouts write the
    month as AAAA-MM, and a zone may put the bound's own month before the bound (libxml2 refuses
    2025-01-03:00 under a bound of 2025-01)."""
    ano, mes = valor.split('-')
    return ('(' + ano + '-' + maior_ou_igual(int(mes), 2) + '|' + maior_ou_igual(int(ano) + 1, 4) + '-[0-9]{2}'
            + '|[1-9][0-9]{4,}-[0-9]{2})')


# --- Schemas ----------------------------------------------------------------------------------

class Esquema:
    def __init__(self, pasta, principal):
        self.simples, self.complexos, self.raizes = {}, {}, []
        self.le(os.path.join(pasta, principal), set())

    def le(self, arquivo, lidos):
        if arquivo in lidos:
            return
        lidos.add(arquivo)
        raiz = ET.parse(arquivo).getroot()
        self.raizes.append(raiz)
        for no in raiz:
            if no.tag == XS + 'include':
                self.le(os.path.join(os.path.dirname(arquivo), no.get('schemaLocation')), lidos)
            elif no.tag == XS + 'simpleType':
                self.simples[no.get('name')] = no
            elif no.tag == XS + 'complexType':
                self.complexos[no.get('name')] = no
            elif no.tag == XS + 'element' and no.get('name') == 'NFe':
                self.nfe = no

    def facetas(self, no_simples):
        """Length bounds, expression trees (every one must accept) and whether blanks collapse."""
        restricao = no_simples.find(XS + 'restriction')
        if restricao is None:
            raise ValueError('tipo simples sem restrição: ' + ET.tostring(no_simples, 'unicode')[:200])
        base = restricao.get('base')
        if builtin(base):
            if base not in LEXICOS:
                raise ValueError('base não tratada: ' + base)
            minimo, maximo, arvores = 0, None, []
            if LEXICOS[base]:
                arvores.append(Expressao(LEXICOS[base]).arvore())
            colapsa = base not in ('xs:string',)
        else:
            minimo, maximo, arvores, colapsa = self.facetas(self.simples[local(base)])
            arvores = list(arvores)
        padroes, enumeracao = [], []
        for f in restricao:
            valor = f.get('value')
            if f.tag == XS + 'pattern':
                padroes.append(valor)
            elif f.tag == XS + 'enumeration':
                enumeracao.append(valor)
            elif f.tag == XS + 'length' and base == 'xs:base64Binary':
                arvores.append(Expressao(base64_de_tamanho(int(valor))).arvore())
            elif f.tag in (XS + 'minLength', XS + 'maxLength') and base == 'xs:base64Binary':
                raise ValueError('tamanho mínimo ou máximo de base64Binary não tratado')
            elif f.tag == XS + 'length':
                minimo = maximo = int(valor)
            elif f.tag == XS + 'minLength':
                minimo = max(minimo, int(valor))
            elif f.tag == XS + 'maxLength':
                maximo = int(valor) if maximo is None else min(maximo, int(valor))
            elif f.tag == XS + 'whiteSpace':
                if valor != 'preserve':
                    raise ValueError('whiteSpace não tratado: ' + valor)
            elif f.tag == XS + 'minInclusive' and base == 'xs:gYearMonth':
                arvores.append(Expressao(minimo_ano_mes(valor)).arvore())
            elif f.tag != XS + 'annotation':
                raise ValueError('faceta não tratada: ' + f.tag)
        if padroes:
            arvores.append(Expressao('|'.join('(' + p + ')' for p in padroes)).arvore())
        if enumeracao:
            arvores.append(('alt', [literal(v) for v in enumeracao]))
        return minimo, maximo, arvores, colapsa

    def tipo_do_elemento(self, no):
        """('simples', facets) or ('complexo', complexType node) or None (not described)."""
        nome_tipo = no.get('type')
        if nome_tipo:
            if builtin(nome_tipo):
                falso = ET.Element(XS + 'simpleType')
                ET.SubElement(falso, XS + 'restriction', base=nome_tipo)
                return ('simples', self.facetas(falso))
            if local(nome_tipo) in self.simples:
                return ('simples', self.facetas(self.simples[local(nome_tipo)]))
            return ('complexo', self.complexos[local(nome_tipo)])
        simples = no.find(XS + 'simpleType')
        if simples is not None:
            return ('simples', self.facetas(simples))
        complexo = no.find(XS + 'complexType')
        if complexo is not None:
            return ('complexo', complexo)
        return None

    def conteudo(self, complexo):
        """Child elements and attributes of a complex type."""
        filhos, atributos = [], []

        def percorre(no):
            for f in no:
                if f.tag == XS + 'element':
                    if f.get('name'):
                        filhos.append(f)
                elif f.tag in (XS + 'sequence', XS + 'choice'):
                    percorre(f)
                elif f.tag == XS + 'attribute':
                    atributos.append(f)
                elif f.tag not in (XS + 'annotation',):
                    raise ValueError('conteúdo não tratado: ' + f.tag)
        percorre(complexo)
        return filhos, atributos

    def unico(self, elemento):
        """The attribute whose values the element's identity constraint wants distinct among its
        children (an xs:unique of selector ./* and one field @name, the only form the layouts
        use); None without one."""
        restricoes = [r for r in elemento if r.tag in (XS + 'unique', XS + 'key', XS + 'keyref')]
        if not restricoes:
            return None
        campos = restricoes[0].findall(XS + 'field')
        if (len(restricoes) > 1 or restricoes[0].tag != XS + 'unique' or
                restricoes[0].find(XS + 'selector').get('xpath') != './*' or len(campos) != 1 or
                not campos[0].get('xpath').startswith('@')):
            raise ValueError('restrição de identidade não tratada: ' + ET.tostring(restricoes[0], 'unicode')[:200])
        return campos[0].get('xpath')[1:]

    def modelo(self, complexo, indice):
        """The content model of a complex type as an expression tree over its children (the
        character of a child is its index in `indice`) and the children the writer counts: their
        index and maxOccurs (0 for unbounded)."""
        vezes = collections.Counter(f.get('name') for f in self.conteudo(complexo)[0])
        contados = {}

        def arvore(no, repetido):
            minimo, maximo = ocorrencias(no)
            if no.tag == XS + 'element':
                i = indice[no.get('name')]
                corpo = ('set', [(i, i)])
                if maximo != 1 and vezes[no.get('name')] == 1 and not repetido:
                    contados[i] = maximo or 0
                    return ('rep', corpo, minimo, None)
            else:
                partes = [arvore(f, repetido or maximo != 1) for f in no if f.tag in PARTICULAS]
                corpo = ('seq' if no.tag == XS + 'sequence' else 'alt', partes)
            if maximo is None or maximo > 10:
                raise ValueError('repetição não tratada: %s' % ET.tostring(no, 'unicode')[:200])
            return ('rep', corpo, minimo, maximo)
        return ('seq', [arvore(f, False) for f in complexo if f.tag in PARTICULAS]), contados


PARTICULAS = (XS + 'element', XS + 'sequence', XS + 'choice')


def ocorrencias(no):
    """minOccurs and maxOccurs of a particle (None for unbounded)."""
    maximo = no.get('maxOccurs', '1')
    return int(no.get('minOccurs', '1')), None if maximo == 'unbounded' else int(maximo)


def linhas_do_modelo(arvore, n):
    """The content automaton of a type with n children, one row per state (0 the start; the state
    with no way out left out): the next state for each child, then 0 for a state where the element
    may end; 255 where the model refuses."""
    if n >= 128:
        raise ValueError('filhos demais para um byte')
    dfa = DFA.de_arvore(arvore)
    vivos = [q for q in range(len(dfa.trans)) if q != dfa.morto()]
    numero = {q: k for k, q in enumerate(vivos)}
    if len(vivos) >= 255 or numero.get(0) != 0:
        raise ValueError('autômato de conteúdo sem estado inicial ou com estados demais')
    return [[numero.get(dfa.trans[q][i], 255) for i in range(n)] + [0 if dfa.finais[q] else 255] for q in vivos]


class Tabelas:
    """What is written: the automata, the simple types and each layout's tree with the content
    automata of its complex types."""

    def __init__(self):
        self.automatos, self.indice_automato = [], {}
        self.tipos, self.indice_tipo = [], {}
        self.leiautes = []
        self.modelos = []  # for each complex type: its automaton rows, maxima and Python expression

    def automato(self, arvores):
        if not arvores:
            return -1
        chave_arvores = repr(arvores)
        if chave_arvores in self.indice_automato:
            return self.indice_automato[chave_arvores]
        dfa = DFA.de_arvore(arvores[0])
        for arvore in arvores[1:]:
            dfa = dfa.intersecao(DFA.de_arvore(arvore))
        chave = dfa.chave()
        for k, outro in enumerate(self.automatos):
            if outro.chave() == chave:
                self.indice_automato[chave_arvores] = k
                return k
        self.automatos.append(dfa)
        self.indice_automato[chave_arvores] = len(self.automatos) - 1
        return len(self.automatos) - 1

    def tipo(self, facetas):
        minimo, maximo, arvores, colapsa = facetas
        chave = (minimo, maximo, self.automato(arvores), colapsa)
        if chave not in self.indice_tipo:
            self.indice_tipo[chave] = len(self.tipos)
            self.tipos.append(chave)
        return self.indice_tipo[chave]

    def leiaute(self, sufixo, esquema):
        """Complex types reached from infNFe, in order of discovery (infNFe first)."""
        elemento_inf = esquema.complexos['TNFe'].find('.//' + XS + 'element[@name="infNFe"]')
        inf = elemento_inf.find(XS + 'complexType')
        complexos, indices = [inf], {id(inf): 0}
        # The identity constraint of an element stands on its declaration: the types that have one
        # are declared in place, each type for one element.
        unicos = {0: esquema.unico(elemento_inf)}
        linhas = []
        k = 0
        while k < len(complexos):
            filhos, atributos = esquema.conteudo(complexos[k])
            itens = {}
            for f in filhos:
                tipo = esquema.tipo_do_elemento(f)
                if tipo is None:
                    raise ValueError('%s: elemento sem tipo: %s' % (sufixo, f.get('name')))
                if tipo[0] == 'complexo':
                    if id(tipo[1]) not in indices:
                        indices[id(tipo[1])] = len(complexos)
                        complexos.append(tipo[1])
                    valor = indices[id(tipo[1])]
                    if esquema.unico(f) and f.find(XS + 'complexType') is not tipo[1]:
                        raise ValueError('%s: restrição de identidade num tipo nomeado: %s' % (sufixo, f.get('name')))
                    unicos.setdefault(valor, esquema.unico(f))
                else:
                    valor = ~self.tipo(tipo[1])
                nome = f.get('name')
                if itens.get(nome, valor) != valor:
                    raise ValueError('%s: dois tipos para %s' % (sufixo, nome))
                itens[nome] = valor
            attrs, obrigatorios = {}, 0
            for a in atributos:
                tipo = esquema.tipo_do_elemento(a)
                if tipo is None:
                    raise ValueError('%s: atributo sem tipo: %s' % (sufixo, a.get('name')))
                if a.get('use') == 'required':
                    obrigatorios |= 1 << len(attrs)
                attrs[a.get('name')] = ~self.tipo(tipo[1])
            if len(attrs) > 16:
                raise ValueError('%s: atributos demais para a máscara dos obrigatórios' % sufixo)
            indice = {nome: i for i, nome in enumerate(itens)}
            arvore, contados = esquema.modelo(complexos[k], indice)
            modelo = linhas_do_modelo(arvore, len(itens))
            maximos = [contados.get(i, 0) for i in range(len(itens))]
            self.modelos.append((modelo, maximos, expressao_do_modelo(complexos[k], indice)))
            linhas.append(([(nome, valor, maximos[i]) for i, (nome, valor) in enumerate(itens.items())],
                           list(attrs.items()), modelo, unicos.get(k), obrigatorios))
            k += 1
        # The writer compares the values as written: their types keep blanks (no number, no
        # collapsed white space).
        for itens, _, _, unico, _ in linhas:
            for _, valor, _ in itens:
                tipo = dict(linhas[valor][1]).get(unico) if unico and valor >= 0 else None
                if tipo is not None and self.tipos[~tipo][3]:
                    raise ValueError('%s: valores únicos de um tipo que não é texto: %s' % (sufixo, unico))
        self.leiautes.append((sufixo, linhas))


# --- Output -----------------------------------------------------------------------------------

def linhas(itens, recuo='    ', largura=118):
    """The items, each followed by a comma, filling lines of at most `largura` characters."""
    saida, atual = [], recuo
    for item in itens:
        parte = str(item) + ','
        if len(atual) + len(parte) + 1 > largura and atual.strip():
            saida.append(atual.rstrip())
            atual = recuo
        atual += parte + ' '
    if atual.strip():
        saida.append(atual.rstrip())
    return saida


def escreve(tabelas):
    mapas, indice_mapa, automatos, transicoes, finais = [], {}, [], [], []
    for dfa in tabelas.automatos:
        mapa, tabela = dfa.classes()
        chave = tuple(mapa)
        if chave not in indice_mapa:
            indice_mapa[chave] = len(mapas)
            mapas.append(mapa)
        automatos.append('{%d, %d, %d, %d, %d}' % (indice_mapa[chave], len(tabela), dfa.morto(),
                                                  len(transicoes), len(finais)))
        # By columns: the step from one byte to the next looks up the column of the byte's class
        # (known ahead) at the row of the state, with no multiplication by the state.
        for classe in range(len(tabela[0])):
            transicoes.extend(linha[classe] for linha in tabela)
        finais.extend(1 if f else 0 for f in dfa.finais)
    faixas, inicios = [], []
    for mapa in mapas:
        inicios.append(len(faixas))
        faixas.extend('{%d, %d}' % (b, mapa[b]) for b in range(256) if b == 0 or mapa[b] != mapa[b - 1])
    inicios.append(len(faixas))

    s = ['// Generated by scripts/gera_tipos_esquema.py from the published NF-e schemas in',
         '// tests/fixtures/schemas (4.00: the edition of the consumption-tax reform); do not edit.',
         '#include "fiscal/writer/TiposEsquemaNFe.h"', '', 'namespace TiposEsquemaNFe {',
         'const TFaixaClasse Faixas[] = {']
    s += linhas(faixas)
    s += ['};', '', 'const std::uint16_t InicioFaixas[] = {']
    s += linhas(inicios)
    s += ['};', '', 'const std::uint16_t Transicoes[] = {']
    s += linhas(transicoes)
    s += ['};', '', 'const unsigned char Finais[] = {']
    s += linhas(finais)
    s += ['};', '', 'const TAutomato Automatos[] = {']
    s += linhas(automatos)
    s += ['};', '', 'const TTipoSimples Tipos[] = {']
    s += linhas('{%d, %d, %d, %s}' % (minimo, -1 if maximo is None else maximo, aut, 'true' if colapsa else 'false')
                for minimo, maximo, aut, colapsa in tabelas.tipos)
    s += ['};', '', 'const int nMapas = %d;' % len(mapas)]
    for sufixo, tipos_complexos in tabelas.leiautes:
        filhos, atributos, complexos, conteudos, inicio_conteudo = [], [], [], [], {}
        for itens, attrs, modelo, unico, obrigatorios in tipos_complexos:
            # Types with the same automaton share its rows.
            chave = tuple(tuple(linha) for linha in modelo)
            if chave not in inicio_conteudo:
                inicio_conteudo[chave] = len(conteudos)
                conteudos.extend(b for linha in modelo for b in linha)
            complexos.append('{%d, %d, %d, %d, %d, %s, %d}' % (len(filhos), len(itens), len(atributos), len(attrs),
                                                               inicio_conteudo[chave],
                                                               '"%s"' % unico if unico else 'nullptr', obrigatorios))
            for nome, valor, maximo in itens:
                filhos.append('{"%s", %d, %d}' % (nome, valor, maximo) if maximo else '{"%s", %d}' % (nome, valor))
            atributos.extend('{"%s", %d}' % item for item in attrs)
        s += ['', 'const TItem Filhos%s[] = {' % sufixo]
        s += linhas(filhos)
        s += ['};', '', 'const TItem Atributos%s[] = {' % sufixo]
        s += linhas(atributos)
        s += ['};', '', 'const std::uint8_t Conteudos%s[] = {' % sufixo]
        s += linhas(conteudos)
        s += ['};', '', 'const TTipoComplexo Complexos%s[] = {' % sufixo]
        s += linhas(complexos)
        s += ['};', '', 'const TEsquema Esquema%s = {Complexos%s, Filhos%s, Atributos%s, Conteudos%s};'
              % (sufixo, sufixo, sufixo, sufixo, sufixo)]
    s += ['} // namespace TiposEsquemaNFe', '']
    return '\n'.join(s)


def exemplos(dfa, gerador, quantos=40):
    """Texts the automaton accepts (random walks to an accepting state) and their near misses."""
    aceitos, morto = [], dfa.morto()
    for _ in range(quantos * 20):
        if len(aceitos) >= quantos:
            break
        estado, texto = 0, []
        for _ in range(80):
            if dfa.finais[estado] and gerador.random() < 0.3:
                break
            vivos = [b for b in range(256) if dfa.trans[estado][b] != morto]
            if not vivos:
                break
            b = gerador.choice(vivos)
            texto.append(b)
            estado = dfa.trans[estado][b]
        if dfa.finais[estado]:
            try:
                aceitos.append(bytes(texto).decode('utf-8'))
            except UnicodeDecodeError:
                pass
    textos = set(aceitos) | {'', ' ', '0', '-1', 'A'}
    for t in aceitos:
        for k in range(len(t) + 1):
            textos.add(t[:k] + t[k + 1:])
            for c in ' -0.9A\u00e9\u2013':
                textos.add(t[:k] + c + t[k:])
    return textos


def aceita(dfa, texto):
    estado = 0
    for b in texto.encode('utf-8'):
        estado = dfa.trans[estado][b]
    return dfa.finais[estado]


def confere_com_re(esquemas):
    """Compares every automaton of a pattern or enumeration with Python's own regular expressions
    (the schemas' syntax, read with ASCII \\d, is theirs) on texts made from the automaton."""
    import random
    import re
    gerador, falhas, vistos = random.Random(75), 0, set()
    for esquema in esquemas:
        for restricao in (r for raiz in esquema.raizes for r in raiz.iter(XS + 'restriction')):
            padroes = [f.get('value') for f in restricao if f.tag == XS + 'pattern']
            enumeracao = [f.get('value') for f in restricao if f.tag == XS + 'enumeration']
            for chave, arvore, confere in (
                    ('|'.join('(' + p + ')' for p in padroes), None, None),
                    (tuple(enumeracao), ('alt', [literal(v) for v in enumeracao]), None)):
                if not chave or chave in vistos:
                    continue
                vistos.add(chave)
                if isinstance(chave, tuple):
                    dfa, confere = DFA.de_arvore(arvore), lambda t, e=set(chave): t in e
                else:
                    dfa = DFA.de_arvore(Expressao(chave).arvore())
                    expressao = re.compile(chave, re.ASCII | re.DOTALL)
                    confere = lambda t, x=expressao: bool(x.fullmatch(t)) and '\n' not in t and '\r' not in t \
                        if '.' in chave.replace('\\.', '') else bool(x.fullmatch(t))
                for texto in exemplos(dfa, gerador):
                    if aceita(dfa, texto) != confere(texto):
                        falhas += 1
                        print('diverge: %r em %r' % (texto, chave), file=sys.stderr)
    return falhas


def expressao_do_modelo(complexo, indice):
    """Python's regular expression of a content model, read from the schema on its own: a child is
    the character U+0100 plus its index, every particle carries its occurrence bounds as written."""
    def parte(no):
        minimo, maximo = ocorrencias(no)
        if no.tag == XS + 'element':
            corpo = chr(0x100 + indice[no.get('name')])
        else:
            juntas = ('' if no.tag == XS + 'sequence' else '|').join(parte(f) for f in no if f.tag in PARTICULAS)
            corpo = '(?:' + juntas + ')'
        return corpo + '{%d,%s}' % (minimo, '' if maximo is None else maximo)
    return ''.join(parte(f) for f in complexo if f.tag in PARTICULAS)


def aceita_filhos(modelo, maximos, filhos):
    """Whether the content automaton and the counts of the writer accept the children (indices),
    as the writer's check reads them."""
    estado, anterior, seguidos = 0, None, 0
    for i in filhos:
        seguidos = seguidos + 1 if i == anterior else 1
        anterior = i
        if maximos[i] and seguidos > maximos[i]:
            return False
        estado = modelo[estado][i]
        if estado == 255:
            return False
    return modelo[estado][-1] == 0


def sequencias(modelo, maximos, gerador, quantas=20):
    """Sequences of children the automaton accepts (random walks to a state where the element may
    end), their near misses (a child left out, repeated, swapped with the next, moved to the end
    or put in anywhere) and, for each counted child, runs of it up to its maximum and one more."""
    aceitas = [[]]
    n = len(maximos)
    for _ in range(quantas * 10):
        if len(aceitas) > quantas:
            break
        estado, filhos = 0, []
        while len(filhos) < 60 and not (modelo[estado][-1] == 0 and gerador.random() < 0.25):
            vivos = [i for i in range(n) if modelo[estado][i] != 255]
            if not vivos:
                break
            filhos.append(gerador.choice(vivos))
            estado = modelo[estado][filhos[-1]]
        if aceita_filhos(modelo, maximos, filhos):
            aceitas.append(filhos)
    saida = set()
    for f in aceitas:
        saida.add(tuple(f))
        for k in range(len(f)):
            saida.add(tuple(f[:k] + f[k + 1:]))
            saida.add(tuple(f[:k + 1] + f[k:]))
            saida.add(tuple(f[:k] + f[k + 1:k + 2] + f[k:k + 1] + f[k + 2:]))
            saida.add(tuple(f[:k] + f[k + 1:] + f[k:k + 1]))
        for _ in range(5):
            k = gerador.randint(0, len(f))
            saida.add(tuple(f[:k] + [gerador.randrange(n)] + f[k:]))
        for i, maximo in enumerate(maximos):
            if maximo and i in f:
                k = f.index(i)
                for vezes in (maximo - 1, maximo):
                    saida.add(tuple(f[:k] + [i] * vezes + f[k:]))
    return saida


def confere_modelos(tabelas):
    """Compares the content automaton (with the counts) of every complex type with Python's
    regular expression of its model on sequences of children made from the automaton."""
    import random
    import re
    gerador, falhas = random.Random(89), 0
    for modelo, maximos, expressao in tabelas.modelos:
        confere = re.compile(expressao)
        for filhos in sequencias(modelo, maximos, gerador):
            texto = ''.join(chr(0x100 + i) for i in filhos)
            if aceita_filhos(modelo, maximos, list(filhos)) != bool(confere.fullmatch(texto)):
                falhas += 1
                print('diverge: %s em %r' % (repr(filhos)[:200], expressao[:200]), file=sys.stderr)
    return falhas


def main():
    tabelas, esquemas = Tabelas(), []
    for sufixo, pasta, principal in LEIAUTES:
        esquemas.append(Esquema(os.path.join(PASTA_ESQUEMAS, pasta), principal))
        tabelas.leiaute(sufixo, esquemas[-1])
    texto = escreve(tabelas)
    if '--confere' in sys.argv:
        # The committed table is the one the schemas give, and its automata agree with Python's
        # regular expressions.
        with open(SAIDA, encoding='utf-8') as arquivo:
            atual = arquivo.read() == texto
        if not atual:
            print(SAIDA + ' não corresponde aos esquemas: gere-o de novo', file=sys.stderr)
        return 0 if atual and confere_com_re(esquemas) == 0 and confere_modelos(tabelas) == 0 else 1
    with open(SAIDA, 'w', encoding='utf-8') as arquivo:
        arquivo.write(texto)
    print('%d automata, %d simple types, content automata of %d states, complex types: %s' % (
        len(tabelas.automatos), len(tabelas.tipos), sum(len(m) for m, _, _ in tabelas.modelos),
        ', '.join('%s %d' % (s, len(l)) for s, l in tabelas.leiautes)), file=sys.stderr)
    return 0


if __name__ == '__main__':
    sys.exit(main())
