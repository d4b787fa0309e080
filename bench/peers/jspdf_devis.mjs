// The client quote's lines table of documents_bench (1,000 lines, same texts, widths, font size, cell
// margin, header colour and alignments) written by jsPDF + jspdf-autotable; prints the median time.
import { jsPDF } from "jspdf";
import { autoTable } from "jspdf-autotable";

const complement = " avec dépose de l’existant, évacuation en décharge et nettoyage du chantier";
const euros = (n) => n.toLocaleString("fr-FR", { style: "currency", currency: "EUR" });
const lignes = [];
for (let i = 0; i < 1000; i++) {
  const designation = `Prestation ${i}` + (i % 3 === 0 ? complement : i % 3 === 1 ? complement + complement : "");
  const quantite = 1 + (i % 17);
  const pu = Math.round((20 + (i % 50)) * 1.39 * 100) / 100;
  lignes.push([designation, String(quantite).replace(".", ","), "m2", euros(pu), euros(pu * quantite)]);
}

function generer() {
  const doc = new jsPDF({ unit: "mm", format: "a4", orientation: "portrait" });
  doc.setFont("helvetica", "bold");
  doc.setFontSize(14);
  doc.text("Durand Bâtiment", 15, 18);
  autoTable(doc, {
    startY: 60,
    head: [["Désignation", "Qté", "U.", "P.U. HT", "Total HT"]],
    body: lignes,
    styles: { fontSize: 9, cellPadding: 2 },
    headStyles: { fillColor: [29, 114, 232], textColor: 255, halign: "left" },
    columnStyles: {
      0: { cellWidth: 90 },
      1: { cellWidth: 18, halign: "right" },
      2: { cellWidth: 14, halign: "center" },
      3: { cellWidth: 28, halign: "right" },
      4: { cellWidth: 30, halign: "right" },
    },
    margin: { left: 15, right: 15 },
  });
  return doc.output("arraybuffer");
}

generer(); // warm-up
// Wall and CPU time (the machine is shared: CPU time is the steadier figure).
const murs = [];
const cpus = [];
let octets = 0;
for (let r = 0; r < 5; r++) {
  const t0 = performance.now();
  const c0 = process.cpuUsage();
  octets = generer().byteLength;
  const c = process.cpuUsage(c0);
  cpus.push((c.user + c.system) / 1000);
  murs.push(performance.now() - t0);
}
const mediane = (v) => Math.round([...v].sort((a, b) => a - b)[2]);
console.log(JSON.stringify({ murMs: mediane(murs), cpuMs: mediane(cpus), octets }));
