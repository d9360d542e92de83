// links: ui
// bench.sh: by name only
// The memory a printed PDF takes on its way to its file (GravaPDF: the print engine writes a file
// in memory, which is checked whole and copied into the file's place): the rise of the process's
// resident peak over a print of some 5.6 MB (pages of text that packs little), against the size
// of the file written. Rounds: the median with the least and the greatest. Argument: the rounds
// (5 unless given).
#include "app/Processo.h"
#include "bench/Rodadas.h"
#include "tests/support/MemoriaPico.h"
#include "ui/PreviewImpressao.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Pages of lines of random letters (the engine's compression gains little on them).
bool Paginas(QPrinter& Impressora, int nPaginas)
{
  QPainter p;
  if (!p.begin(&Impressora))
    return false;
  QRandomGenerator Gerador(141);
  QFont fonte = p.font();
  fonte.setPointSize(6);
  p.setFont(fonte);
  const int iAltura = p.fontMetrics().height();
  for (int i = 0; i < nPaginas; ++i) {
    if (i > 0)
      Impressora.newPage();
    for (int y = iAltura; y < p.viewport().height(); y += iAltura) {
      QString sLinha(160, QChar(u' '));
      for (QChar& c : sLinha)
        c = QChar(u'a' + Gerador.bounded(26));
      p.drawText(0, y, sLinha);
    }
  }
  return p.end();
}

} // namespace

int main(int argc, char** argv)
{
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const int nRodadas = argc > 1 ? std::atoi(argv[1]) : 5;
  constexpr int iPaginas = 212;
  QTemporaryDir pasta;
  const QString sPdf = pasta.filePath(QStringLiteral("listagem.pdf"));
  // A first print, not counted, loads the fonts and the engine's own tables.
  if (!GravaPDF(sPdf, QStringLiteral("Listagem"), [](QPrinter& Impressora) { return Paginas(Impressora, 1); }))
    return 1;
  std::vector<double> lPicos;
  qint64 iTamanho = 0;
  for (int r = 0; r < nRodadas; ++r) {
    // What the rounds before freed goes back to the system first (the heap keeps it otherwise, and
    // the next round would reuse it unseen).
    LiberaMemoria();
    bool bGravou = false;
    lPicos.push_back(PicoDeMemoriaMiB([&] {
      bGravou = GravaPDF(sPdf, QStringLiteral("Listagem"),
                         [](QPrinter& Impressora) { return Paginas(Impressora, iPaginas); });
    }));
    iTamanho = QFileInfo(sPdf).size();
    if (!bGravou) {
      std::fprintf(stderr, "o PDF não foi gravado\n");
      return 1;
    }
  }
  const TFaixa f = Faixa(lPicos);
  std::printf("pico de memória de GravaPDF, PDF de %.1f MB: +%.1f MiB (%.1f-%.1f, %zu rodadas)\n",
              double(iTamanho) / 1e6, f.dMediana, f.dMenor, f.dMaior, f.nRodadas);
  return 0;
}
