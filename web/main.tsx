import { render } from 'preact';

function App() {
  return <main>Orvex Murra</main>;
}

render(<App />, document.getElementById('app')!);
