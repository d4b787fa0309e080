#pragma once
// Quotes and settings for the document tests, and the poppler tools that read the PDFs back.
#include <cstdio>
#include <fstream>
#include <string>

#include "app/core/records.hpp"
#include "tests/support/fichiers_temp.hpp"

namespace merovak::documents::test {

// A price line whose unit selling price is `pu` (through its decomposition).
inline LigneDevis lignePrix(const std::string& id, double quantite, double pu, std::int64_t ordre = 0) {
  LigneDevis l;
  l.id = id;
  l.designation = "Prestation " + id;
  l.type_ligne = TypeLigne::prestation;
  l.quantite = quantite;
  l.unite = "m2";
  l.prix_unitaire_ht = pu;
  l.ordre = ordre;
  PrixDecompose p;
  p.debourse_sec = pu;
  p.prix_vente_ht = pu;
  l.prix_decompose = p;
  l.manuel_ds = DebourseSecManuel{pu, 0, 0, std::nullopt};
  return l;
}

// 1000 of direct cost sold at cost, 10 % discount, 20 % VAT.
inline Devis devisRemise() {
  Devis d;
  d.numero = "DEV-2026-0042";
  d.nom_chantier = "Rénovation cuisine – Mme Dupré";
  d.cree_le = 1767225600000;  // 2026-01-01 00:00 UTC
  d.lignes = {lignePrix("a", 1, 1000)};
  d.pricing = ParametresMarge{0, 0, 0, 0};
  d.remise_globale_pct = 10;
  d.tva_pct = 20;
  return d;
}

// Runs a command line and answers its standard output.
inline std::string sortieDe(const std::string& commande) {
  std::string sortie;
  FILE* f = popen(commande.c_str(), "r");
  if (!f) return sortie;
  char tampon[4096];
  while (std::size_t n = std::fread(tampon, 1, sizeof tampon, f)) sortie.append(tampon, n);
  pclose(f);
  return sortie;
}

inline std::filesystem::path ecrirePdf(const merovak::test::DossierTemp& dossier, const std::string& octets,
                                       const std::string& nom = "document.pdf") {
  const auto chemin = dossier / nom;
  std::ofstream(chemin, std::ios::binary) << octets;
  return chemin;
}

// `pdftotext -layout` of the file; pages separated by form feeds.
inline std::string texteDe(const std::filesystem::path& pdf) {
  return sortieDe("pdftotext -layout '" + pdf.string() + "' -");
}

}  // namespace merovak::documents::test
