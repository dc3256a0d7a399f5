import { mount } from 'svelte';
import GameView from './GameView.svelte';
import { pageDeps } from './page-deps';

const app = document.getElementById('app');
if (app) mount(GameView, { target: app, props: { deps: pageDeps() } });
